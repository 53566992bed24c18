'use strict';
// Kills an engine's process at a chosen moment of a command, as a crash or a power cut would.

const assert = require('node:assert/strict');
const { createHash } = require('node:crypto');

/** A function that gives numbers in [0, 1), the same ones for the same seed. */
function randomSource(seed) {
  let draws = 0;
  return () => createHash('sha256').update(`${seed} ${draws++}`).digest().readUInt32BE() / 2 ** 32;
}

/**
 * Sends the command to `user`'s process and has a thread of that process kill it with SIGKILL
 * `delayMs` after the command begins. A command that ends earlier waits for the kill. Resolves
 * once the process has ended.
 */
async function killDuring(user, funcID, param, delayMs) {
  const running = user.run(
    (host, funcID, param, delayMs) => {
      const { Worker } = host.require('node:worker_threads');
      const started = new Int32Array(new SharedArrayBuffer(4));
      const killer = new Worker(
        `const { workerData: { started, delayMs } } = require('node:worker_threads');
         Atomics.wait(started, 0, 0);
         const end = process.hrtime.bigint() + BigInt(Math.round(delayMs * 1e6));
         while (process.hrtime.bigint() < end);
         process.kill(process.pid, 'SIGKILL');`,
        { eval: true, workerData: { started, delayMs } },
      );
      return new Promise((resolve) => killer.once('online', resolve)).then(() => {
        Atomics.store(started, 0, 1);
        Atomics.notify(started, 0);
        host.command(funcID, param);
        Atomics.wait(started, 0, 1);
      });
    },
    funcID,
    param,
    delayMs,
  );
  await running.catch(() => {}); // It never answers.
  assert.equal((await user.exited).signal, 'SIGKILL');
}

/**
 * Has a thread of `user`'s process kill it with SIGKILL `delayMs` from now, while it goes on
 * polling and running commands. Resolves once the process has ended.
 */
async function killSoon(user, delayMs) {
  const armed = user.run(
    (host, delayMs) => {
      const { Worker } = host.require('node:worker_threads');
      const killer = new Worker(
        `const { workerData: delayMs } = require('node:worker_threads');
         const end = process.hrtime.bigint() + BigInt(Math.round(delayMs * 1e6));
         while (process.hrtime.bigint() < end);
         process.kill(process.pid, 'SIGKILL');`,
        { eval: true, workerData: delayMs },
      );
      return new Promise((resolve) => killer.once('online', resolve));
    },
    delayMs,
  );
  await armed.catch(() => {}); // A short delay may end the process first.
  assert.equal((await user.exited).signal, 'SIGKILL');
}

module.exports = { killDuring, killSoon, randomSource };
