'use strict';
// The program that each user's process runs: it loads the engine, runs the functions that
// EngineProcess sends, and passes on the engine's events. It must run in Node 10 too.

const engine = require('../../..');

// A sanitizer's runtime is for this process, not for the programs that the engine starts.
delete process.env.LD_PRELOAD;

const POLL_INTERVAL_MS = 2;
let poller;

// With LVRX_EVENT_JOURNAL, each event is appended to that file, a line each, before the next poll:
// a record of what the app had that a kill cannot take back.
// The file stays open: a file opened and closed for each event hands its descriptor's number to
// whichever of the engine's threads opens a file next, which ThreadSanitizer takes for a race.
const journal = process.env.LVRX_EVENT_JOURNAL
  ? require('fs').openSync(process.env.LVRX_EVENT_JOURNAL, 'a')
  : undefined;

// The parent may let go of the channel while a poll is under way, before 'disconnect' arrives here.
// What is then left to tell has nobody to hear it, and an unheard 'error' would end the process.
const tell = (message) => process.send(message, () => {});

const host = {
  engine,
  require,

  /** The answer's text. */
  command: (funcID, param) => engine.GetDataAction(JSON.stringify({ funcID, param })),

  drainEvents() {
    for (let event; (event = engine.GetDataAction('event')) !== ''; ) {
      if (journal !== undefined) require('fs').writeSync(journal, `${JSON.stringify(event)}\n`);
      tell({ event });
    }
  },

  startPolling() {
    host.drainEvents();
    poller = poller || setInterval(host.drainEvents, POLL_INTERVAL_MS);
  },

  stopPolling() {
    clearInterval(poller);
    poller = undefined;
  },

  /**
   * What an app that polls does as it closes: a last poll, which hands over what is waiting and
   * settles the receipts of what the polls before took, so that nothing the engine counts as had
   * is still on its way. An app that had stopped polling stays as it was.
   */
  finishPolling() {
    if (!poller) return;
    host.stopPolling();
    host.drainEvents();
  },
};

process.on('message', async ({ id, source, args }) => {
  try {
    const result = await new Function(`return ${source}`)()(host, ...args);
    tell({ id, result });
  } catch (error) {
    tell({ id, error: error.stack });
  }
});

// Without the channel and the timer the process has no work left, so it ends with its parent.
process.on('disconnect', host.stopPolling);
