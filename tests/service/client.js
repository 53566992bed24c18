'use strict';

const { spawn } = require('node:child_process');
const { once } = require('node:events');
const fs = require('node:fs');
const readline = require('node:readline');

/** The stand-in service in a process of its own, for tests, the demo and benchmarks. */
class StandInService {
  /** For example `{http: "http://127.0.0.1:40123"}`. */
  endpoints;

  #child;
  #closed;
  #pending = new Map();
  #nextId = 1;
  #log;

  /**
   * With `keepLog`, what the service logs is kept for `log()` rather than shown; with `logFile`, it
   * is written to that file.
   */
  static async start({ keepLog = false, logFile } = {}) {
    const service = new StandInService(keepLog, logFile);
    service.endpoints = await service.#listen();
    return service;
  }

  constructor(keepLog, logFile) {
    const log = logFile ? fs.openSync(logFile, 'a') : 'inherit';
    const stdio = ['pipe', 'pipe', keepLog ? 'pipe' : log];
    this.#child = spawn(process.execPath, [`${__dirname}/main.js`], { stdio });
    if (typeof log === 'number') fs.closeSync(log); // The child has its own copy.
    this.#closed = once(this.#child, 'close');
    if (keepLog) {
      this.#log = [];
      this.#child.stderr.on('data', (chunk) => this.#log.push(chunk));
    }
  }

  /** What the service has logged so far, when it was started with `keepLog`. */
  log() {
    return Buffer.concat(this.#log).toString();
  }

  /** Makes a control call; rejects when the service reports an error or has ended. */
  call(name, args = {}) {
    const id = this.#nextId++;
    this.#child.stdin.write(`${JSON.stringify({ id, call: name, args })}\n`);
    return this.#replyTo(id);
  }

  async stop() {
    this.#child.stdin.end();
    await this.#closed;
  }

  // The announcement is the one line without an id.
  #listen() {
    this.#child.stdin.on('error', () => {}); // #replyTo reports the end of the process.
    readline.createInterface({ input: this.#child.stdout }).on('line', (line) => {
      const { id, endpoints, result, error } = JSON.parse(line);
      const { resolve, reject } = this.#pending.get(id);
      this.#pending.delete(id);
      if (error) reject(new Error(error));
      else resolve(endpoints ?? result);
    });
    return this.#replyTo(undefined);
  }

  #replyTo(id) {
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      this.#closed.then(() => reject(new Error('the stand-in service has ended')));
    });
  }
}

module.exports = { StandInService };
