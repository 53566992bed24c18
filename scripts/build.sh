#!/usr/bin/env bash
# usage: build.sh [TARGET...]
# Sets up and builds the given targets, or all. LVRX_BUILD names the CMake preset (release).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${LVRX_BUILD:-release}

scripts/setup.sh
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset"
cmake --build --preset "$preset" --target "${@:-all}"
