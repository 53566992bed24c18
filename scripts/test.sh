#!/usr/bin/env bash
# Builds, then runs the C++ and the end-to-end tests. LVRX_BUILD names the CMake preset (release).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
ctest --preset "${LVRX_BUILD:-release}" --parallel "$(nproc)"
node --test tests/e2e/*.test.js
