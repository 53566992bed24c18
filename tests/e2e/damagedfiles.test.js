'use strict';
// Each file that the engine keeps, damaged in each way, on a copy of one device's folder. Whatever
// the damage, the engine's process lives, writes nothing outside its folder and over no key store,
// keeps what it sets aside as it was, and leaves the app a clear code or a working account.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { CONTENT_DAMAGES, entriesIn, keptUnder } = require('./support/damage');
const { killDuring, randomSource } = require('./support/kills');
const { sanitizer } = require('./support/sanitizers');
const { SYNC_REPORTS, isSuccess } = require('./support/user');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const SHARED_STORE = '---zgh--zhyejiofyall--ocn---';
const DRAFT = 'only on this device';
const EARLIER = 'before the damage';
// A sanitized build is slow: there each damage meets every third kind of file, in turn.
const SAMPLE = sanitizer ? 3 : 1;
const PARALLEL = 3;
const SEED = process.env.LVRX_SEED ?? '1';
const KILL_ROUNDS = sanitizer ? 4 : 20;

/**
 * The kinds of file, by the path that a user gives them. `account` marks the store that holds the
 * account's key, and `own` names the store to which a link to another of the engine's files leads
 * (else the account's).
 */
const FILES = [
  ['the host store', (bob) => bob.storeFile('hvkm')],
  ['the shared store', (bob) => bob.storeFile(SHARED_STORE)],
  ['the account store', (bob) => bob.storeFile(bob.address), { account: true, own: 'hvkm' }],
  ['the list of stores', (bob) => path.join(bob.sdkDir, 'stores.list')],
  ['the journal of a key reset', (bob) => path.join(bob.sdkDir, 'keyreset.undo')],
  ['the journal of an earlier release', (bob) => path.join(bob.sdkDir, 'keyreset.journal')],
  ['the mark of a reset', (bob) => path.join(bob.sdkDir, 'RESET.dat')],
  ['the notes of staged files', (bob) => path.join(bob.sdkDir, 'staged'), { folder: true }],
  ...['', '-wal', '-shm', '-journal'].flatMap((suffix) => [
    [`quarid.db${suffix}`, (bob) => path.join(bob.sdkDir, `quarid.db${suffix}`)],
    [`the chat database${suffix}`, (bob) => path.join(bob.sdkDir, `lvrx_${bob.address}.db${suffix}`)],
    [`the search index${suffix}`, (bob) => path.join(bob.sdkDir, `fts_${bob.address}.sqlite${suffix}`)],
    [`fileInfodb.sqlite${suffix}`, (bob) => path.join(bob.sdkDir, `fileInfodb.sqlite${suffix}`)],
  ]),
  ['the backlog of the search index', (bob) => path.join(bob.sdkDir, `fts_${bob.address}.sqlite-backlog`)],
];

/** Each puts a damaged entry at `file`; `outside` is a file beyond the folder, `own` the engine's. */
const DAMAGES = [
  ...CONTENT_DAMAGES.map(([what, damage]) => [
    what,
    (file) => fs.writeFileSync(file, damage(fs.readFileSync(file))),
    { content: true },
  ]),
  ['a directory', (file) => fs.mkdirSync(file)],
  ['a link to a file outside the folder', (file, { outside }) => fs.symlinkSync(outside, file), { link: 'outside' }],
  ['a link to another of its files', (file, { own }) => fs.symlinkSync(own, file), { link: 'own' }],
];

/** What `user` answers to a login, once the process lives; `working` when it is a working account. */
async function loginOutcome(user, ann, round) {
  await user.call('VkmInitialized', user.sdkDir); // Carries out a reset that was asked for.
  const init = await user.tryInit();
  if (init.code !== 0) return { init };
  await user.run((host) => host.startPolling());
  await user.call('SetNetworkStatus', '1');
  const login = await user.cmd('login', { quarid: user.address });
  if (!isSuccess(login.code)) return { login };
  for (const SyncInfoType of SYNC_REPORTS) {
    const report = await user.waitForEvent('onSyncQuaridInfo', { SyncInfoType });
    if (!isSuccess(report.code)) return { sync: report };
  }
  const text = `after the damage ${round}`;
  const msgId = await say(ann, user, text);
  await user.waitForEvent('onRecvMsg', { msgId });
  // The index is whole again, also where it or the database was started afresh.
  for (const searchTxt of [text, EARLIER]) {
    const search = { quarid: user.address, quarids: [user.address], searchTxt };
    await waitUntil(async () => (await user.cmd('searchMsg', search)).messages?.length === 1, searchTxt);
  }
  const draft = await user.cmd('getDraft', { sessionId: user.sessionWith(ann) });
  return { working: true, draft: draft.content };
}

/** One cell of the table, on a device of its own that starts with a copy of `template`. */
async function damageOnce(world, ann, template, [fileKind, fileOf, kind = {}], [what, damage, how = {}], round) {
  const cell = `${what}: ${fileKind}`;
  const user = world.user(template.address, { loginKey: template.config.key.login });
  fs.cpSync(template.sdkDir, user.sdkDir, { recursive: true });
  const file = fileOf(user);
  if (how.content && (!fs.existsSync(file) || kind.folder)) return user.kill();

  const beyond = path.join(user.folder, 'beyond');
  fs.mkdirSync(beyond);
  const outsideFile = path.join(beyond, 'letter.txt');
  fs.writeFileSync(outsideFile, 'a file of the user, not of the engine', { mode: 0o644 });
  const outsideBefore = entriesIn(beyond, { withModes: true });
  const own = user.storeFile(kind.own ?? user.address);
  if (!how.content) fs.rmSync(file, { recursive: true, force: true });
  const targets = { outside: kind.folder ? beyond : outsideFile, own };
  damage(file, targets);
  const before = entriesIn(user.sdkDir);
  const holdsDraft = (name) => {
    const entry = path.join(user.sdkDir, name);
    return name.startsWith('lvrx_') && fs.lstatSync(entry).isFile() && fs.readFileSync(entry).includes(DRAFT);
  };
  const draftOnDisk = [...before.keys()].some(holdsDraft);

  const outcome = await loginOutcome(user, ann, round);
  const { code, signal } = await user.stop();
  assert.deepEqual({ code, signal }, { code: 0, signal: null }, `${cell}: the process ended`);

  const spared = (when) => {
    assert.deepEqual(entriesIn(beyond, { withModes: true }), outsideBefore, `${cell}: outside the folder${when}`);
    const now = entriesIn(user.sdkDir);
    for (const [name, entry] of before) {
      if (!name.endsWith('.cfs') || path.join(user.sdkDir, name) === file) continue;
      assert.deepEqual(now.get(name), entry, `${cell}: the key store ${name}${when}`);
    }
    return now;
  };
  const after = spared('');
  for (const [name, entry] of after) {
    const original = keptUnder(name);
    if (before.has(name) || !original) continue;
    // SQLite makes its index of the log afresh each time it opens a database.
    if (original.endsWith('-shm') && entry.sha256) continue;
    assert.deepEqual(entry, before.get(original), `${cell}: what ${name} keeps`);
  }

  // SQLite makes the index of a log afresh when it opens it: its content is no loss, and a sound
  // log is never taken for a damaged one.
  if (how.content && file.endsWith('-shm')) {
    assert.deepEqual([...after.keys()].filter(keptUnder), [], `${cell}: set aside`);
  }
  if (kind.account && !outcome.working) {
    assert.equal(outcome.login?.code, 10000004, `${cell}: ${JSON.stringify(outcome)}`);
    assert.match(outcome.login.desc, /damaged/, cell);
    assert.deepEqual(after.get(path.basename(file)), before.get(path.basename(file)), `${cell}: left as it is`);
  } else {
    assert.ok(outcome.working, `${cell}: ${JSON.stringify(outcome)}`);
    // A link that is set aside is removed rather than kept: only the log still tells where it led.
    const setAsideKind = /\.cfs$|\.(?:db|sqlite)(?:-wal|-shm|-journal|-backlog)?$|\/staged$/.test(file);
    if (how.link && setAsideKind && after.get(path.basename(file))?.link === undefined) {
      const removed = `a link to ${targets[how.link]}, removed`;
      assert.ok(user.logs().includes(removed), `${cell}: the log does not say where the link led`);
    }
    // What only this device had and the damage spared is still there, or in a copy set aside.
    if (draftOnDisk && outcome.draft !== DRAFT) {
      const copies = [...after.keys()].filter((name) => keptUnder(name) && holdsDraft(name));
      assert.notDeepEqual(copies, [], `${cell}: the draft is lost without a copy`);
    }
  }

  // A copy set aside is there to be opened, by the sqlite3 tool or by a restore: no entry of it
  // leads elsewhere, and SQLite, which refuses a companion that is a link, opens it. Reading a copy
  // takes nothing from what was set aside, such as a log that SQLite deletes beside an empty file.
  const setAside = [...after.keys()].filter((name) => !before.has(name) && keptUnder(name));
  for (const name of setAside) assert.equal(after.get(name).link, undefined, `${cell}: ${name} is a link`);
  const copies = setAside.filter((name) => after.get(name).size !== undefined && /\.(?:db|sqlite)\.damaged-[-\d]+$/.test(name));
  for (const copy of copies) {
    spawnSync('sqlite3', ['-readonly', path.join(user.sdkDir, copy), 'SELECT count(*) FROM sqlite_master;']);
  }
  const read = entriesIn(user.sdkDir);
  for (const name of setAside.filter((name) => !name.endsWith('-shm'))) {
    assert.deepEqual(read.get(name), after.get(name), `${cell}: what ${name} keeps, once the sqlite3 tool read it`);
  }
  for (const copy of copies.filter((name) => after.get(name).size > 0)) {
    const sql = 'CREATE TABLE IF NOT EXISTS opened(x); INSERT INTO opened VALUES (1);';
    const opened = spawnSync('sqlite3', ['-cmd', '.timeout 5000', path.join(user.sdkDir, copy), sql], { encoding: 'utf8' });
    assert.doesNotMatch(opened.stderr, /unable to open/, `${cell}: the sqlite3 tool opens ${copy}`);
  }
  spared(', once the copies set aside were written to');
  return undefined;
}

test('no damage to a file of the engine destroys another or leaves the app without an answer', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = bob.sessionWith(ann);
  await bob.ok('getSession', { sessionId, create: 1 });
  await bob.ok('setDraft', { sessionId, content: DRAFT });
  const msgId = await say(ann, bob, EARLIER);
  await bob.waitForEvent('onRecvMsg', { msgId });
  await say(bob, ann, 'a reply');
  await bob.stop();

  const cells = DAMAGES.flatMap((damage, column) =>
    FILES.filter((_, row) => (row + column) % SAMPLE === 0).map((file) => [file, damage]),
  );
  // Every cell is tried, so that a failure shows all the cells that share its cause.
  const failures = [];
  let next = 0;
  const worker = async () => {
    while (next < cells.length) {
      const round = next++;
      const [file, damage] = cells[round];
      await damageOnce(world, ann, bob, file, damage, round).catch((error) => failures.push(error.message));
    }
  };
  await Promise.all(Array.from({ length: PARALLEL }, worker));
  assert.deepEqual(failures, []);
});

/** The rows of a database, as the sqlite3 tool dumps them from a scratch copy of it and its log. */
function dumpOf(folder, name, scratch) {
  fs.rmSync(scratch, { recursive: true, force: true });
  fs.mkdirSync(scratch);
  for (const suffix of ['', '-wal']) {
    const file = path.join(folder, name + suffix);
    if (fs.existsSync(file) && fs.lstatSync(file).isFile()) fs.copyFileSync(file, path.join(scratch, name + suffix));
  }
  const dump = spawnSync('sqlite3', [path.join(scratch, name), '.dump'], { encoding: 'utf8' });
  return dump.stdout;
}

const isRoot = process.getuid?.() === 0;
const chattr = (flag, file) => spawnSync('chattr', [flag, file], { stdio: 'ignore' });

/**
 * A chat database whose set-aside fails or is cut short, beside a log full of what was received.
 * Each row damages the folder; `refused` cells cannot be set aside until `release` runs.
 */
const ASIDE_CUTS = [
  ['a linked -shm', () => {}],
  ['a linked -shm and an immutable log', (db) => chattr('+i', `${db}-wal`), { refused: true, immutable: `-wal` }],
  ['a linked -shm and an immutable database', (db) => chattr('+i', db), { refused: true, immutable: '' }],
  ['a linked -shm and a directory for the journal', (db) => fs.mkdirSync(`${db}-journal`)],
];

test('a database whose setting aside fails or is cut short keeps every row in place or in one copy', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  for (let n = 0; n < 20; n++) {
    const msgId = await say(ann, bob, `${EARLIER} ${n}`);
    await bob.waitForEvent('onRecvMsg', { msgId });
  }
  bob.kill();
  await bob.exited;
  const name = `lvrx_${bob.address}.db`;
  assert.ok(fs.statSync(path.join(bob.sdkDir, `${name}-wal`)).size > 0, 'the log holds the messages');
  const scratch = path.join(world.folder, 'scratch');
  const whole = dumpOf(bob.sdkDir, name, scratch);
  assert.match(whole, new RegExp(`${EARLIER} 19`));

  /** A device with a copy of bob's folder, whose -shm is a link to a file outside it. */
  const deviceWithLinkedShm = () => {
    const user = world.user(bob.address, { loginKey: bob.config.key.login });
    fs.cpSync(bob.sdkDir, user.sdkDir, { recursive: true });
    const outside = path.join(user.folder, 'letter.txt');
    fs.writeFileSync(outside, 'a file of the user');
    fs.rmSync(path.join(user.sdkDir, `${name}-shm`), { force: true });
    fs.symlinkSync(outside, path.join(user.sdkDir, `${name}-shm`));
    return { user, db: path.join(user.sdkDir, name), outside };
  };
  /** Its answer to a login in a process that has just started. */
  const login = async (user) => {
    await user.init();
    return (await user.cmd('login', { quarid: user.address })).code;
  };
  // Every row is in the database in place or in a copy set aside; no copy leads elsewhere. A
  // process killed after the set-aside may leave a later database of its own to be copied too.
  const copiesOf = (user) => fs.readdirSync(user.sdkDir).filter((entry) => entry.startsWith(`${name}.damaged-`) && /-\d+$/.test(entry));
  const assertKept = (user, cell, { inPlace = false, onlyCopy = false } = {}) => {
    for (const entry of fs.readdirSync(user.sdkDir).filter(keptUnder)) {
      assert.ok(!fs.lstatSync(path.join(user.sdkDir, entry)).isSymbolicLink(), `${cell}: ${entry} is a link`);
    }
    const holders = copiesOf(user).filter((copy) => dumpOf(user.sdkDir, copy, scratch) === whole);
    if (inPlace && dumpOf(user.sdkDir, name, scratch) === whole) holders.push(name);
    const entries = [...entriesIn(user.sdkDir).keys()].filter((entry) => entry.startsWith(name));
    assert.notDeepEqual(holders, [], `${cell}: no copy holds every row: ${entries}`);
    if (onlyCopy) assert.deepEqual(copiesOf(user), holders, `${cell}: one copy`);
  };

  for (const [cell, damage, how = {}] of ASIDE_CUTS) {
    if (how.immutable !== undefined && !isRoot) {
      t.diagnostic(`${cell}: skipped, an immutable file needs root`);
      continue;
    }
    const { user, db, outside } = deviceWithLinkedShm();
    damage(db);
    // The database's own files, and what was set aside of them.
    const filesOfDb = () => [...entriesIn(user.sdkDir)].filter(([entry]) => entry.startsWith(name));
    const before = filesOfDb();
    try {
      const code = await login(user);
      if (how.refused) {
        assert.equal(code, 10040, cell);
        await user.stop();
        assert.deepEqual(filesOfDb(), before, `${cell}: the files stay as they are`);
        assert.ok(user.logs().includes('left as it is'), cell);
        assert.ok(!user.logs().includes('moved aside as'), `${cell}: the log says what is on disk`);
      } else {
        assert.ok(isSuccess(code), `${cell}: ${code}`);
        await user.stop();
      }
    } finally {
      if (how.immutable !== undefined) chattr('-i', db + how.immutable);
    }
    if (how.refused) {
      user.start();
      assert.ok(isSuccess(await login(user)), `${cell}: once the file can move`);
      await user.stop();
    }
    assertKept(user, cell, { onlyCopy: true });
    assert.equal(fs.readFileSync(outside, 'utf8'), 'a file of the user', cell);
  }

  const random = randomSource(`set aside ${SEED}`);
  for (let round = 0; round < KILL_ROUNDS; round++) {
    const cell = `killed during the set-aside, round ${round}`;
    const { user } = deviceWithLinkedShm();
    await user.init();
    await killDuring(user, 'login', { quarid: user.address }, random() * 40);
    assertKept(user, `${cell}, after the kill`, { inPlace: true });
    // Where the kill came after the link was gone, the database in place is whole and stays.
    const due = fs.lstatSync(path.join(user.sdkDir, `${name}-shm`), { throwIfNoEntry: false })?.isSymbolicLink();
    user.start();
    assert.ok(isSuccess(await login(user)), cell);
    await user.stop();
    if (due) assertKept(user, cell);
    // No copy cut short goes on sharing its bytes with the database in place.
    for (const suffix of ['', '-wal', '-shm']) {
      const links = fs.statSync(path.join(user.sdkDir, name + suffix), { throwIfNoEntry: false })?.nlink ?? 1;
      assert.equal(links, 1, `${cell}: ${name}${suffix} has another name`);
    }
  }
});

test("a pipe in the place of the key stores' log holds up no command", async (t) => {
  const world = await World.start(t);
  const [bob] = await world.loggedIn('bob@one.test');
  await bob.stop();
  const log = fs.readdirSync(bob.sdkDir).find((name) => /^vkmlog[-\d]+\.txt$/.test(name));
  fs.rmSync(path.join(bob.sdkDir, log));
  spawnSync('mkfifo', [path.join(bob.sdkDir, log)]);
  bob.start();
  const answered = (async () => {
    await bob.init();
    return (await bob.cmd('login', { quarid: bob.address })).code;
  })();
  let timer;
  const held = new Promise((resolve) => {
    timer = setTimeout(() => resolve('no answer within 20 s'), 20_000);
  });
  const code = await Promise.race([answered, held]);
  clearTimeout(timer);
  if (!isSuccess(code)) bob.kill();
  assert.ok(isSuccess(code), code);
  await bob.stop();
});
