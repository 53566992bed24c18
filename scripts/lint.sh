#!/usr/bin/env bash
# Checks the formatting and the order of the layers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh lint
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
node scripts/check-layers.js
