'use strict';
// A search for a word that stands in ten texts of 10 MiB from a stranger against the same search
// where the ten texts are of 64 KiB: what one message costs the index is bounded. search.cpp stores
// both.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');

const PROGRAM = path.join(__dirname, '../build', process.env.LVRX_BUILD || 'release', 'bin/search_bench');
const TURNS = 15;
const TEXTS = 10;

/** Runs in the engine's process. */
const timeSearch = (host, params) => {
  const begin = performance.now();
  const answer = host.command('searchMsg', params);
  return { us: (performance.now() - begin) * 1000, hits: JSON.parse(answer).messages?.length };
};

/** The median time of `TURNS` searches of the account, in a process of its own. */
async function searchAccount(user, folder) {
  user.config.dir.sdkDir = folder;
  await user.init();
  const times = [];
  for (let turn = 0; turn < TURNS; turn++) {
    const { us, hits } = await user.run(timeSearch, { quarid: user.address, searchTxt: 'needle' });
    assert.equal(hits, TEXTS);
    times.push(us);
  }
  await user.stop();
  return median(times);
}

async function main() {
  const world = await World.start();
  try {
    const [short, long] = ['short@one.test', 'long@one.test'].map((address) => world.user(address));
    const folder = long.sdkDir;
    fs.mkdirSync(folder);
    const stored = spawnSync(PROGRAM, [folder, 'long'], { stdio: ['ignore', 'ignore', 'inherit'] });
    assert.equal(stored.status, 0, 'search_bench failed');

    const floor = await searchAccount(short, folder);
    const value = await searchAccount(long, folder);
    report({ name: 'longtexts.search', unit: 'us', value, floor, limit: 3 });
  } finally {
    await world.stop();
  }
}

main();
