#!/usr/bin/env bash
# usage: build.sh [TARGET...]
# Sets up and builds the given targets, or all. LVRX_BUILD names the CMake preset (release).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${LVRX_BUILD:-release}

case "$*" in
  module) scripts/setup.sh build ;;
  fuzzers) scripts/setup.sh build fuzz ;;
  *) scripts/setup.sh build test ;;
esac
cmake --preset "$preset" >/dev/null # Each time, since set-up may have brought the test framework.
cmake --build --preset "$preset" --target "${@:-all}"
