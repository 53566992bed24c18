'use strict';

const { execFileSync, fork } = require('node:child_process');
const fs = require('node:fs');
const { failOnReport, sanitizer } = require('./sanitizers');

/** Both ends of a new named pipe; the read end is held open and never read. */
function unreadPipe(file) {
  fs.rmSync(file, { force: true });
  execFileSync('mkfifo', [file]);
  const readEnd = fs.openSync(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
  return { readEnd, writeEnd: fs.openSync(file, 'w') };
}

/** One run of host.js. Commands block their thread and the engine is one per process. */
class EngineProcess {
  /** Resolves to `{code, signal}`. */
  exited;

  #child;
  #pending = new Map();
  #nextId = 1;
  #ended;

  /**
   * Standard output and error are appended to `outputFile`; `onEvent` gets each event's text.
   * With `unreadStdout`, standard output is a pipe that nobody reads, as a host's may be.
   */
  constructor({ outputFile, onEvent, env, unreadStdout = false }) {
    const output = fs.openSync(outputFile, 'a');
    const earlierOutput = fs.fstatSync(output).size;
    const unread = unreadStdout ? unreadPipe(`${outputFile}.pipe`) : undefined;
    this.#child = fork(`${__dirname}/host.js`, {
      env: { ...process.env, ...sanitizer?.env, ...env },
      execPath: process.env.LVRX_HOST_NODE,
      execArgv: sanitizer?.execArgv ?? [],
      stdio: ['ignore', unread?.writeEnd ?? output, output, 'ipc'],
    });
    fs.closeSync(output);
    if (unread) fs.closeSync(unread.writeEnd);

    this.#child.on('message', ({ event, id, result, error }) => {
      if (event) return onEvent(event);
      const { resolve, reject } = this.#pending.get(id);
      this.#pending.delete(id);
      return error ? reject(new Error(error)) : resolve(result);
    });
    this.exited = new Promise((resolve) => {
      this.#child.on('exit', (code, signal) => {
        if (unread) fs.closeSync(unread.readEnd);
        const text = fs.readFileSync(outputFile).subarray(earlierOutput).toString();
        failOnReport(text);
        const tail = text.slice(-2000);
        this.#ended = new Error(`the engine's process ended (${signal ?? code}):\n${tail}`);
        for (const { reject } of this.#pending.values()) reject(this.#ended);
        resolve({ code, signal });
      });
    });
  }

  /** Runs the arrow function `action(host, ...args)` there; it cannot see variables from here. */
  run(action, ...args) {
    return new Promise((resolve, reject) => {
      if (this.#ended) return reject(this.#ended);
      const id = this.#nextId++;
      this.#pending.set(id, { resolve, reject });
      this.#child.send({ id, source: String(action), args }, () => {}); // 'exit' reports failure.
    });
  }

  /**
   * Lets the process run out of work, once the events that its polls took are here: the engine
   * forgets an event's notes when the poll after the one that took it runs, so an event still on
   * the channel when it closed would be lost to the test, though the app had it.
   */
  async stop() {
    if (this.#child.connected) await this.run((host) => host.finishPolling()).catch(() => {});
    if (this.#child.connected) this.#child.disconnect();
    return this.exited;
  }

  kill(signal = 'SIGKILL') {
    this.#child.kill(signal);
    return this.exited;
  }
}

module.exports = { EngineProcess };
