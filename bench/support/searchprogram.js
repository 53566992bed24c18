'use strict';
// Drives bin/search_bench: it stores messages into a folder, then answers each search text written
// to it with the time of a bare MATCH ("match US") on the same file.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { once } = require('node:events');
const path = require('node:path');
const readline = require('node:readline');

const PROGRAM = path.join(__dirname, '../../build', process.env.LVRX_BUILD || 'release', 'bin/search_bench');

class SearchProgram {
  /** Starts the program on `folder` with its further `args`; `echo` passes its figures on. */
  constructor(folder, args = [], { echo = false } = {}) {
    this.program = spawn(PROGRAM, [folder, ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = readline.createInterface(this.program.stdout)[Symbol.asyncIterator]();
    this.echo = echo;
  }

  /** The time of the next MATCH of `text`, in microseconds. */
  async timeMatch(text) {
    this.program.stdin.write(`${text}\n`);
    for (;;) {
      const { value: line, done } = await this.lines.next();
      assert.ok(!done, 'search_bench ended early');
      if (this.echo && line.startsWith('{"name":')) console.log(line);
      if (line.startsWith('match ')) return Number(line.split(' ')[1]);
    }
  }

  /** Ends the program; false when it failed. */
  async stop() {
    this.program.stdin.end();
    const [code] = await once(this.program, 'exit');
    return code === 0;
  }
}

module.exports = { SearchProgram };
