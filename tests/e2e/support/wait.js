'use strict';

const { setTimeout: sleep } = require('node:timers/promises');

/** Long enough for a loaded machine; only a failing test ever waits this long. */
const PATIENCE_MS = 60_000;

/** Resolves to the first truthy result of `condition`, which may be async. */
async function waitUntil(condition, what = String(condition), timeoutMs = PATIENCE_MS) {
  const deadline = performance.now() + timeoutMs;
  for (;;) {
    const result = await condition();
    if (result) return result;
    if (performance.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(10);
  }
}

module.exports = { PATIENCE_MS, waitUntil };
