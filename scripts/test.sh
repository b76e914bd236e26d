#!/usr/bin/env bash
# Installs what Redline needs, builds it and runs every test (unit, scenario and screenshot tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --preset release -j "$jobs"
