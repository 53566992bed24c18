#!/usr/bin/env bash
# usage: build.sh [TARGET...]
# Sets up and builds the given targets, or all. LVRX_BUILD names the CMake preset (release).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${LVRX_BUILD:-release}

if [ "$*" = module ]; then scripts/setup.sh build; else scripts/setup.sh build test; fi
cmake --preset "$preset" >/dev/null # Each time, since set-up may have brought the test framework.
cmake --build --preset "$preset" --target "${@:-all}"
