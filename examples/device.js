'use strict';
// A Messenger in a process of its own, so that the demo can have two.

const { fork } = require('node:child_process');
const { EventEmitter, once } = require('node:events');

/** Emits 'message' as its Messenger does, and 'error' when the process fails. */
class Device extends EventEmitter {
  #child;

  constructor(options) {
    super();
    // The engine writes its log to standard output too.
    const stdio = ['ignore', 'ignore', 'inherit', 'ipc'];
    this.#child = fork(__filename, [JSON.stringify(options)], { stdio });
    this.#child.on('message', ([name, value]) => this.emit(name, value));
    this.#child.on('exit', (code, signal) => {
      if (code === 0) return this.emit('closed');
      this.emit('error', new Error(`${options.name}'s process ended with ${signal ?? code}`));
    });
  }

  /** Calls a method of the Messenger. One call at a time. */
  async call(method, ...args) {
    this.#child.send([method, ...args]);
    const [result] = await once(this, 'result');
    return result;
  }

  async close() {
    this.#child.disconnect();
    await once(this, 'closed');
  }

  kill() {
    this.#child.removeAllListeners('exit').kill('SIGKILL');
  }
}

if (require.main === module) {
  const { Messenger } = require('./messenger');
  const messenger = new Messenger(JSON.parse(process.argv[2]));
  messenger.on('message', (message) => process.send(['message', message]));
  process.on('message', async ([method, ...args]) => {
    process.send(['result', await messenger[method](...args)]);
  });
  process.on('disconnect', () => messenger.close());
}

module.exports = { Device };
