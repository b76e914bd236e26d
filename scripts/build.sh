#!/usr/bin/env bash
# Configures and builds the release preset (build/release). Used by run.sh, test.sh and CI.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build --preset release -j "$jobs"
