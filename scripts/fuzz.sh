#!/usr/bin/env bash
# usage: fuzz.sh [NAME [LIBFUZZER-OPTION...]]
# Builds the fuzz targets. Runs the named one on its growing corpus, or else each briefly from its
# seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz

# fuzz NAME CORPUS OPTION...
# Entropic scheduling and a search for leaks after each input would halve the engine's speed. Leaks
# are still reported at the end.
fuzz() {
  mkdir -p "$2" $build/findings
  "$build/bin/$1_fuzz" -artifact_prefix="$build/findings/$1-" -max_len=8192 -len_control=0 \
    -timeout=60 -close_fd_mask=1 -entropic=0 -detect_leaks=0 -verbosity=0 "${@:2}"
}

LVRX_BUILD=fuzz scripts/build.sh fuzzers
if [ $# -gt 0 ]; then
  fuzz "$1" "$build/corpus/$1" -verbosity=1 "${@:2}"
  exit
fi

corpora=$(mktemp -d)
trap 'rm -rf "$corpora"' EXIT
for source in fuzz/*.cpp; do
  name=$(basename "$source" .cpp)
  fuzz "$name" "$corpora/$name" -seed=1 -runs=2000
  echo "Fuzzed $name: no finding"
done
