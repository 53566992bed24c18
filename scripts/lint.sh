#!/usr/bin/env bash
# Checks the formatting, the order of the layers, and the sources with clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh lint
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
node scripts/check-layers.js
scripts/tidy.sh
