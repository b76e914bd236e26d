#!/usr/bin/env bash
# Installs what Redline needs, builds it and runs every test (unit, scenario and screenshot tests),
# first in the release build, then again in the AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
scripts/build.sh
ctest --preset release -j "$jobs"
cmake --preset asan-ubsan >/dev/null
cmake --build --preset asan-ubsan -j "$jobs"
ctest --preset asan-ubsan -j "$jobs"
