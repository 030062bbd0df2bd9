#!/usr/bin/env bash
# Builds everything and runs every test; the exit status is the tests' verdict.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build="${KVZ_BUILD_DIR:-$root/build}"
cd "$build"
# test_app also once whole, beside ctest (which gives every test a process of its own): its
# tests must leave nothing behind for the ones after them.
whole_log="$build/test-output/test_app_whole.log"
mkdir -p "$(dirname "$whole_log")"
QT_QPA_PLATFORM=offscreen ./tests/app/test_app >"$whole_log" 2>&1 &
whole=$!
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@" || status=$?
if wait "$whole"; then
  echo "test_app run whole in one process: passed"
else
  echo "test_app run whole in one process: FAILED (all of it in $whole_log)"
  grep -E '^\[  FAILED  \]|Failure$' "$whole_log" || tail -n 40 "$whole_log"
  status=1
fi
exit "$status"
