#!/usr/bin/env bash
# usage: tidy.sh [SOURCE...]
# Runs clang-tidy with the checks of .clang-tidy over the given .cpp files, or over all that the
# build compiles, and fails on any finding. CMAKE_BUILD_PARALLEL_LEVEL limits how many run at once.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build test lint
build=build/tidy
cmake --preset tidy >/dev/null
cmake --build $build --target schemas >/dev/null

if [ $# -gt 0 ]; then
  sources=("$@")
else
  # The fuzz targets are compiled only by the fuzz preset, which needs Clang's sanitizer runtime.
  mapfile -t sources < <(git ls-files '*.cpp' ':!:fuzz/*')
fi

# The compilation database holds GCC's flags: clang-tidy passes over the warning options that it does
# not know, and finds backtrace.h among GCC's own headers, as the build does.
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 4 -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" clang-tidy -p $build --quiet \
    --extra-arg=-Wno-unknown-warning-option --extra-arg=-idirafter"$(g++ -print-file-name=include)" \
    2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2)
