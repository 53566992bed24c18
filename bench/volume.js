'use strict';
// A search for a word in every fourth of 50,000 messages through the module against the bare MATCH
// on the same file, and the resident memory of a process that has searched 50,000 stored messages
// against one that has searched 10,000 (search.cpp stores them).

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');
const { SearchProgram } = require('./support/searchprogram');

const TURNS = 15;
const TEXT = 'common';

/** Runs in the engine's process: the search's time, its records, and the resident MiB after it. */
const timeSearch = (host, params) => {
  const begin = performance.now();
  const answer = host.command('searchMsg', params);
  const us = (performance.now() - begin) * 1000;
  return { us, hits: JSON.parse(answer).messages?.length, mib: process.memoryUsage.rss() / 2 ** 20 };
};

/** The last of `TURNS` searches of the account in a process of its own; the median of times. */
async function searchAccount(user, folder, count, program) {
  user.config.dir.sdkDir = folder;
  await user.init();
  const [searches, matches] = [[], []];
  let last;
  for (let turn = 0; turn < TURNS; turn++) {
    last = await user.run(timeSearch, { quarid: user.address, searchTxt: TEXT });
    assert.equal(last.hits, count / 4);
    searches.push(last.us);
    if (program) matches.push(await program.timeMatch(TEXT));
  }
  await user.stop();
  return { search: median(searches), match: median(matches), mib: last.mib };
}

async function main() {
  const world = await World.start();
  try {
    const [few, many] = ['few@one.test', 'many@one.test'].map((address) => world.user(address));
    const folder = many.sdkDir;
    fs.mkdirSync(folder);
    const program = new SearchProgram(folder, ['common']);
    await program.timeMatch(TEXT);

    const small = await searchAccount(few, folder, 10_000);
    const large = await searchAccount(many, folder, 50_000, program);
    report({ name: 'volume.commonWordSearch', unit: 'us', value: large.search, floor: large.match, limit: 1.5 });
    report({ name: 'volume.memory', unit: 'MiB', value: large.mib, floor: small.mib, limit: 1.2 });

    if (!(await program.stop())) process.exitCode = 1;
  } finally {
    await world.stop();
  }
}

main();
