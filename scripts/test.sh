#!/usr/bin/env bash
# Builds everything and runs every test; the exit status is the tests' verdict.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build="${KVZ_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
