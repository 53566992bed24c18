'use strict';
// A search for a word that stands in ten texts of 10 MiB from a stranger against the same search
// where the ten texts are of 64 KiB, and a topic query for a word in ten topics whose title and text
// have 10 MiB against the same in ten of 64 KiB: what one message or topic costs the index is
// bounded. search.cpp stores them.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { World } = require('../tests/e2e/support/world');
const { median, report } = require('./support/report');

const PROGRAM = path.join(__dirname, '../build', process.env.LVRX_BUILD || 'release', 'bin/search_bench');
const TURNS = 15;
const TEXTS = 10;

/** Runs in the engine's process: the time of one search and the number of its hits. */
const timeSearch = (host, { command, params }) => {
  const begin = performance.now();
  const answer = JSON.parse(host.command(command, params));
  const hits = command === 'searchMsg' ? answer.messages?.length : answer.data?.[0]?.rList?.length;
  return { us: (performance.now() - begin) * 1000, hits };
};

const searches = (address) => ({
  search: { command: 'searchMsg', params: { quarid: address, searchTxt: 'needle' } },
  topicSearch: { command: 'queryTopicInfos', params: { quarids: [address], searchTxt: 'needle' } },
});

/** The median time of `TURNS` of each search of the account, in a process of its own. */
async function searchAccount(user, folder) {
  user.config.dir.sdkDir = folder;
  await user.init();
  const medians = {};
  for (const [name, search] of Object.entries(searches(user.address))) {
    const times = [];
    for (let turn = 0; turn < TURNS; turn++) {
      const { us, hits } = await user.run(timeSearch, search);
      assert.equal(hits, TEXTS, name);
      times.push(us);
    }
    medians[name] = median(times);
  }
  await user.stop();
  return medians;
}

async function main() {
  const world = await World.start();
  try {
    const [short, long] = ['short@one.test', 'long@one.test'].map((address) => world.user(address));
    const folder = long.sdkDir;
    fs.mkdirSync(folder);
    const stored = spawnSync(PROGRAM, [folder, 'long'], { stdio: ['ignore', 'ignore', 'inherit'] });
    assert.equal(stored.status, 0, 'search_bench failed');

    const floors = await searchAccount(short, folder);
    const values = await searchAccount(long, folder);
    for (const name of Object.keys(floors)) {
      report({ name: `longtexts.${name}`, unit: 'us', value: values[name], floor: floors[name], limit: 3 });
    }
  } finally {
    await world.stop();
  }
}

main();
