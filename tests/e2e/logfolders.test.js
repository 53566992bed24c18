'use strict';
// The engine's log and the key store's log stay within their bound while the engine runs and keeps
// writing their lines.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { Group } = require('./support/groups');
const { rootOnly } = require('./support/rootonly');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

// The least bound there is: parts of 2 KiB in the log folder, of 4 KiB beside the key stores.
const LOG_BYTES = 16 * 1024;
// Rounds go on until the log has had to drop a part, which takes a few.
const MOST_ROUNDS = 40;
const EACH_ROUND = 10;

/**
 * The bytes of the files in `folder` whose names begin with `prefix`, and their names. The engine
 * may drop a part between the listing and its look at the part's size: a part gone holds nothing.
 */
function logsIn(folder, prefix) {
  const listed = fs.readdirSync(folder).filter((name) => name.startsWith(prefix));
  const sizes = listed.map((name) => fs.statSync(path.join(folder, name), { throwIfNoEntry: false })?.size);
  const names = listed.filter((_, i) => sizes[i] !== undefined);
  const bytes = sizes.reduce((sum, size) => sum + (size ?? 0), 0);
  return { bytes, names };
}

test('both logs stay within their bound while messages come and go', async (t) => {
  const world = await World.start(t);
  const ann = world.user('ann@one.test', { env: { LVRX_LOG_BYTES: String(LOG_BYTES) } });
  await ann.init();
  const [bob] = await world.registered('bob@one.test');
  await ann.register();
  await Promise.all([ann.login(), bob.login()]);
  const group = await Group.create(world, 'd', ann);
  await group.admit(bob);

  const sent = [];
  const seen = new Set();
  let dropped = [];
  for (let round = 0; round < MOST_ROUNDS && dropped.length === 0; round++) {
    for (let n = 0; n < EACH_ROUND; n++) {
      const text = `round ${round} text ${n}`;
      const { code, msgId } = n % 2 ? await group.say(bob, text) : { code: 0, msgId: await say(bob, ann, text) };
      assert.equal(code, 0);
      sent.push(msgId);
    }
    await ann.waitForEvent('onRecvMsg', { msgId: sent.at(-1) });
    const log = logsIn(ann.logDir, 'radav');
    const keyStore = logsIn(ann.sdkDir, 'vkmlog');
    assert.ok(log.bytes <= LOG_BYTES, `round ${round}: ${log.bytes} bytes in ${log.names}`);
    assert.ok(keyStore.bytes <= LOG_BYTES / 2, `round ${round}: ${keyStore.bytes} bytes in ${keyStore.names}`);
    dropped = [...seen].filter((name) => !log.names.includes(name));
    log.names.forEach((name) => seen.add(name));
  }
  const received = new Set((await ann.eventsSoFar('onRecvMsg')).map(({ msgId }) => msgId));
  assert.deepEqual(sent.filter((msgId) => !received.has(msgId)), [], 'every message arrived');
  // The log kept writing: it dropped its oldest parts, and the last lines are there. The key store's
  // log writes a line now and then, which would take a long drive to fill.
  await ann.stop();
  assert.notDeepEqual(dropped, [], `no part was dropped in ${MOST_ROUNDS} rounds`);
  // They may have been moved aside into a part just before the stop.
  const { names } = logsIn(ann.logDir, 'radav');
  const lines = names.map((name) => fs.readFileSync(path.join(ann.logDir, name), 'utf8')).join('');
  assert.match(lines, new RegExp(sent.at(-1)));
});

// A day long gone, so that the engine's own files of that day go at once.
const LONG_AGO = '2000-01-01';

test("pruning deletes the logs' own files alone", async (t) => {
  const world = await World.start(t);
  const ann = world.user('ann@one.test');
  const planted = [
    [ann.logDir, [`radav${LONG_AGO}.txt`, `radav${LONG_AGO}_error.txt.part2`], ['radav-notes.txt', `radav${LONG_AGO}.doc`, `radav${LONG_AGO}_mine.txt`, `radav${LONG_AGO}.txt.part`]],
    [ann.sdkDir, [`vkmlog${LONG_AGO}.txt`, `vkmlog${LONG_AGO}.txt.tmp`], ['vkmlog-keep.txt', `vkmlog${LONG_AGO}.txt.part1`, `vkmlog${LONG_AGO}_error.txt`]],
  ];
  for (const [folder, own, others] of planted) {
    fs.mkdirSync(folder, { recursive: true });
    for (const name of [...own, ...others]) fs.writeFileSync(path.join(folder, name), 'planted\n');
  }
  await ann.init();
  await ann.register();
  const left = (folder, names) => names.filter((name) => fs.existsSync(path.join(folder, name)));
  await waitUntil(() => planted.every(([folder, own]) => left(folder, own).length === 0), 'the old logs pruned');
  await ann.stop();
  for (const [folder, , others] of planted) assert.deepEqual(left(folder, others), others, folder);
});

/**
 * Makes `entry` immutable while `action` runs. Gives null once it has run, or else, in one line,
 * why the test is skipped: only root may make an entry immutable, and not every file system can.
 */
async function whileImmutable(entry, action) {
  const skipped = rootOnly('making a directory immutable', 'chattr', ['+i', entry]);
  if (skipped) return skipped;
  try {
    await action();
  } finally {
    execFileSync('chattr', ['-i', entry]);
  }
  return null;
}

/** The lines of standard output that begin with `told`, from there on. */
function toldLines(user, told) {
  const lines = user.output().split('\n').filter((line) => line.includes(told));
  return lines.map((line) => line.slice(line.indexOf(told)));
}

test('a log folder that takes no new name keeps its bound and says so once', async (t) => {
  const bound = 64 * 1024;
  const world = await World.start(t);
  const ann = world.user('ann@one.test', { env: { LVRX_LOG_BYTES: String(bound) } });
  await ann.init();
  await ann.register();
  await ann.login();
  const told = "can't move the log file aside:";
  // A part is an eighth of the bound; lines go on well past the point where one had to move.
  const writeOn = async () => {
    for (let round = 0; round < 400 && (round < 100 || toldLines(ann, told).length === 0); round++) {
      await ann.cmd('getSessionList', { quarid: ann.address, type: 0 });
      const { bytes, names } = logsIn(ann.logDir, 'radav');
      assert.ok(bytes <= bound, `round ${round}: ${bytes} bytes in ${names}`);
    }
    await ann.stop();
  };
  const skipped = await whileImmutable(ann.logDir, writeOn);
  if (skipped) return void t.skip(skipped);
  const { bytes, names } = logsIn(ann.logDir, 'radav');
  assert.ok(bytes <= bound, `${bytes} bytes in ${names}`);
  // Once for each file that had to start afresh, and the INFO file had to.
  const lines = toldLines(ann, told);
  assert.deepEqual(lines, [...new Set(lines)]);
  const infoFile = path.join(ann.logDir, names.find((name) => /^radav[-\d]+\.txt$/.test(name)));
  assert.ok(lines.includes(`${told}${infoFile}; it starts afresh`), lines.join('\n'));
});

test('a log folder that cannot be used is said once, and the engine goes on', async (t) => {
  const world = await World.start(t);
  const notDirectory = () => 'setPath:not valid path.';
  const rows = [
    { why: 'a file', make: (dir) => fs.writeFileSync(dir, ''), told: notDirectory },
    {
      why: 'a link to a file',
      make: (dir) => fs.writeFileSync(`${dir}.file`, '') ?? fs.symlinkSync(`${dir}.file`, dir),
      told: notDirectory,
    },
    { why: 'a dangling link', make: (dir) => fs.symlinkSync(`${dir}.gone`, dir), told: notDirectory },
    {
      why: 'a folder that takes no file',
      make: (dir) => fs.mkdirSync(dir),
      immutable: true,
      told: (dir) => `can't open a log file in the folder:${dir}`,
    },
  ];
  for (const [n, { why, make, immutable, told }] of rows.entries()) {
    const user = world.user(`user${n}@one.test`);
    make(user.logDir);
    const use = async () => {
      assert.deepEqual(await user.tryInit(), { code: 0, desc: 'Sdk Init Ok' }, why);
      await user.stop();
    };
    const skipped = immutable ? await whileImmutable(user.logDir, use) : await use();
    if (skipped) {
      t.diagnostic(`${why}: ${skipped}`);
      continue;
    }
    const text = told(user.logDir);
    const lines = user.output().split('\n').filter((line) => line.includes(text) || line.includes("can't open"));
    assert.deepEqual(lines.map((line) => line.slice(line.indexOf(text))), [text], why);
  }
});
