'use strict';
// A search for a word in every fourth of 50,000 messages through the module against the bare MATCH
// on the same file, and the resident memory of a process that has searched 50,000 stored messages
// against one that has searched 10,000 (search.cpp stores them).

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');
const { SearchProgram } = require('./support/searchprogram');

// The memory figure is taken after as many searches in both accounts. The search and the bare MATCH
// are timed by turns, after a few that warm both up, over enough turns that the medians of
// back-to-back runs agree.
const TURNS = 15;
const WARM_TURNS = 5;
const TIMED_TURNS = 60;
const TEXT = 'common';

/** Runs in the engine's process: the search's time, its records, and the resident MiB after it. */
const timeSearch = (host, params) => {
  const begin = performance.now();
  const answer = host.command('searchMsg', params);
  const us = (performance.now() - begin) * 1000;
  return { us, hits: JSON.parse(answer).messages?.length, mib: process.memoryUsage.rss() / 2 ** 20 };
};

/**
 * Searches the account in a process of its own: the resident MiB after `TURNS` searches and, with
 * `program`, the medians of the search's and the bare MATCH's times, taken by turns.
 */
async function searchAccount(user, folder, count, program) {
  user.config.dir.sdkDir = folder;
  await user.init();
  const [searches, matches] = [[], []];
  let mib;
  const turns = program ? WARM_TURNS + TIMED_TURNS : TURNS;
  for (let turn = 0; turn < turns; turn++) {
    const searched = await user.run(timeSearch, { quarid: user.address, searchTxt: TEXT });
    assert.equal(searched.hits, count / 4);
    if (turn === TURNS - 1) mib = searched.mib;
    if (!program) continue;
    const matched = await program.timeMatch(TEXT);
    if (turn < WARM_TURNS) continue;
    searches.push(searched.us);
    matches.push(matched);
  }
  await user.stop();
  return { search: median(searches), match: median(matches), mib };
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
