'use strict';
// The program that each user's process runs: it loads the engine, runs the functions that
// EngineProcess sends, and passes on the engine's events. It must run in Node 10 too.

const engine = require('../../..');

// A sanitizer's runtime is for this process, not for the programs that the engine starts.
delete process.env.LD_PRELOAD;

const POLL_INTERVAL_MS = 2;
let poller;

const host = {
  engine,
  require,

  /** The answer's text. */
  command: (funcID, param) => engine.GetDataAction(JSON.stringify({ funcID, param })),

  drainEvents() {
    for (let event; (event = engine.GetDataAction('event')) !== ''; ) process.send({ event });
  },

  startPolling() {
    host.drainEvents();
    poller = poller || setInterval(host.drainEvents, POLL_INTERVAL_MS);
  },

  stopPolling() {
    clearInterval(poller);
    poller = undefined;
  },
};

process.on('message', async ({ id, source, args }) => {
  try {
    const result = await new Function(`return ${source}`)()(host, ...args);
    process.send({ id, result });
  } catch (error) {
    process.send({ id, error: error.stack });
  }
});

// Without the channel and the timer the process has no work left, so it ends with its parent.
process.on('disconnect', host.stopPolling);
