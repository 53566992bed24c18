'use strict';
// Indexing at 100,000 messages against 1,000 and a rebuild against bare inserts (both measured by
// search.cpp), and a search through the module against a bare MATCH on the same file.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');
const { SearchProgram } = require('./support/searchprogram');

const TURNS = 31;
const TEXT = 'needle';

/** Runs in the engine's process. */
const timeSearch = (host, params) => {
  const begin = performance.now();
  const answer = host.command('searchMsg', params);
  return { us: (performance.now() - begin) * 1000, hits: JSON.parse(answer).messages?.length };
};

async function main() {
  const world = await World.start();
  try {
    const user = world.user('many@one.test');
    fs.mkdirSync(user.sdkDir);
    const program = new SearchProgram(user.sdkDir, [], { echo: true });
    await program.timeMatch(TEXT);
    await user.init();

    const [searches, matches] = [[], []];
    for (let turn = 0; turn < TURNS; turn++) {
      const { us, hits } = await user.run(timeSearch, { quarid: user.address, searchTxt: TEXT });
      assert.equal(hits, 50);
      searches.push(us);
      matches.push(await program.timeMatch(TEXT));
    }
    report({ name: 'search.command', unit: 'us', value: median(searches), floor: median(matches), limit: 2 });

    if (!(await program.stop())) process.exitCode = 1;
  } finally {
    await world.stop();
  }
}

main();
