#!/usr/bin/env bash
# Builds, then runs the C++ and the end-to-end tests. LVRX_BUILD names the CMake preset (release),
# and CTEST_PARALLEL_LEVEL says how many tests run at once (one for each core). Both suites run even
# when the first fails; the summary at the end names each, and the exit is 1 if either failed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

scripts/build.sh
cpp=passed
e2e=passed
echo "== C++ tests"
ctest --preset "${LVRX_BUILD:-release}" --parallel "$jobs" || cpp=failed
echo "== End-to-end tests"
node --test --test-concurrency="$jobs" --test-reporter=spec tests/e2e/*.test.js || e2e=failed
echo "== C++ tests: $cpp; end-to-end tests: $e2e"
[[ $cpp == passed && $e2e == passed ]]
