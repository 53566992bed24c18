#!/usr/bin/env bash
# Runs users of one and the same module in each Node.js that it is meant for: the oldest, Debian 12's
# and the newest. Where a host has the test runner, the tests run in it too.
set -euo pipefail
cd "$(dirname "$0")/.."
hosts=$PWD/tests/hosts

scripts/build.sh module
npm --prefix "$hosts" ls >/dev/null 2>&1 || npm --prefix "$hosts" ci --no-audit --no-fund

for host in "$hosts"/node_modules/*/bin/node; do
  echo "Users run in Node $("$host" --version)"
  runner=node
  "$host" -e 'process.exit(require("node:test") ? 0 : 1)' 2>/dev/null && runner=$host
  LVRX_HOST_NODE=$host "$runner" --test --test-concurrency="${CTEST_PARALLEL_LEVEL:-$(nproc)}" \
    --test-reporter=spec tests/e2e/{conversation,crypto,module,transfers}.test.js
done
