#!/usr/bin/env bash
# Checks the formatting, the order of the layers, how JSON is written, and the sources with
# clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh lint
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
node scripts/check-layers.js
# JSON is written through common/json, whose writers repair broken UTF-8 on the way.
if git grep -n -e '\.toStyledString()' -e 'Json::writeString' -- src ':!src/common/json_write.cpp'; then
  echo "write JSON with styledJson(), jsonToString() or writeCompactJson()" >&2
  exit 1
fi
scripts/tidy.sh
