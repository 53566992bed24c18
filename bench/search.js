'use strict';
// Indexing at 100,000 messages against 1,000 and a rebuild against bare inserts (both measured by
// search.cpp), and a search through the module against a bare MATCH on the same file.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { once } = require('node:events');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');

const TURNS = 31;
const TEXT = 'needle';
const PROGRAM = path.join(__dirname, '../build', process.env.LVRX_BUILD || 'release', 'bin/search_bench');

/** Runs in the engine's process. */
const timeSearch = (host, params) => {
  const begin = performance.now();
  const answer = host.command('searchMsg', params);
  return { us: (performance.now() - begin) * 1000, hits: JSON.parse(answer).messages?.length };
};

/** Passes the program's figures on, and gives the time of its next MATCH. */
async function timeMatch(program, lines) {
  program.stdin.write(`${TEXT}\n`);
  for (;;) {
    const { value: line, done } = await lines.next();
    assert.ok(!done, 'search_bench ended early');
    if (line.startsWith('{"name":')) console.log(line);
    if (line.startsWith('match ')) return Number(line.split(' ')[1]);
  }
}

async function main() {
  const world = await World.start();
  try {
    const user = world.user('many@one.test');
    fs.mkdirSync(user.sdkDir);
    const program = spawn(PROGRAM, [user.sdkDir], { stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = readline.createInterface(program.stdout)[Symbol.asyncIterator]();
    await timeMatch(program, lines);
    await user.init();

    const [searches, matches] = [[], []];
    for (let turn = 0; turn < TURNS; turn++) {
      const { us, hits } = await user.run(timeSearch, { quarid: user.address, searchTxt: TEXT });
      assert.equal(hits, 50);
      searches.push(us);
      matches.push(await timeMatch(program, lines));
    }
    report({ name: 'search.command', unit: 'us', value: median(searches), floor: median(matches), limit: 2 });

    program.stdin.end();
    const [code] = await once(program, 'exit');
    if (code !== 0) process.exitCode = 1;
  } finally {
    await world.stop();
  }
}

main();
