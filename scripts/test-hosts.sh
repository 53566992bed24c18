#!/usr/bin/env bash
# Runs users of one and the same module in the oldest and the newest Node.js that it is meant for.
set -euo pipefail
cd "$(dirname "$0")/.."
hosts=$PWD/tests/hosts

scripts/build.sh module
npm --prefix "$hosts" ls >/dev/null 2>&1 || npm --prefix "$hosts" ci --no-audit --no-fund

for host in "$hosts"/node_modules/*/bin/node; do
  echo "Users run in Node $("$host" --version)"
  LVRX_HOST_NODE=$host node --test --test-concurrency="${CTEST_PARALLEL_LEVEL:-$(nproc)}" \
    --test-reporter=spec tests/e2e/{conversation,crypto,module,transfers}.test.js
done
