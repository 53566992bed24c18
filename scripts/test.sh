#!/usr/bin/env bash
# Builds, then runs the C++ and the end-to-end tests. LVRX_BUILD names the CMake preset (release),
# and CTEST_PARALLEL_LEVEL says how many tests run at once (one for each core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

scripts/build.sh
ctest --preset "${LVRX_BUILD:-release}" --parallel "$jobs"
node --test --test-concurrency="$jobs" --test-reporter=spec tests/e2e/*.test.js
