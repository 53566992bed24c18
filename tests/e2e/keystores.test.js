'use strict';
// Key stores through crashes and damaged files. LVRX_SEED picks other moments to kill at.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { CONTENT_DAMAGES, entriesIn } = require('./support/damage');
const { killDuring, randomSource } = require('./support/kills');
const { rootOnly } = require('./support/rootonly');
const { sanitizer } = require('./support/sanitizers');
const { World } = require('./support/world');

const SEED = process.env.LVRX_SEED ?? '1';
// A fault that shows in one round of 25 escapes 80 rounds less than once in 25 runs. A sanitized
// build is there to find memory and thread errors, which a few rounds go through as well.
const ROUNDS = sanitizer ? 8 : 80;
const address = 'ann@one.test';
const HOST_STORE = 'hvkm';
const SHARED_STORE = '---zgh--zhyejiofyall--ocn---';

/** An initialised user with the host store, the shared store and the store of an account. */
async function userWithStores(t, options) {
  const user = await (await World.start(t)).initialised(address, options);
  await user.ok('getVkmCommonKey');
  const { param1: publicKey } = await user.ok('getEccPubKey', { quarid: address });
  return { user, publicKey };
}

test(`a login-key reset killed at any moment leaves one key for all stores (seed ${SEED})`, async (t) => {
  const { user } = await userWithStores(t);
  const keys = [user.config.key.login, 'the other login key'];
  const random = randomSource(`reset ${SEED}`);
  const stores = [HOST_STORE, address, SHARED_STORE];
  const initWith = (key) => user.tryInit({ ...user.config, key: { login: key } });
  let current = 0;
  for (let round = 0; round < ROUNDS; round++) {
    const param = { oldKey: keys[current], newKey: keys[1 - current] };
    await killDuring(user, 'resetLoginKey', param, random() * 10);
    user.start();
    // The start of the library settles the reset, whichever key is given.
    const { code } = await initWith(keys[current]);
    const opening = keys.filter((key) => stores.every((uid) => user.opensStore(uid, key)));
    assert.equal(opening.length, 1, `round ${round}: ${opening.length} keys open every store`);
    const left = fs.readdirSync(user.sdkDir).filter((name) => /\.bak|\.old|keyreset/.test(name));
    assert.deepEqual(left, [], `round ${round}`);
    current = keys.indexOf(opening[0]);
    if (code !== 0) assert.equal((await initWith(keys[current])).code, 0, `round ${round}`);
  }
});

/**
 * Makes the store file one that cannot be replaced, as a file that another program holds open is
 * on some systems: a file mounted on itself. Gives the function that undoes it, or the reason why
 * this machine lets no test mount one.
 */
function pinned(file) {
  const skipped = rootOnly('mounting a file on itself', 'mount', ['--bind', file, file]);
  if (skipped) return { skipped };
  return { release: () => execFileSync('umount', [file]) };
}

test(`a reset whose move fails, killed at any moment, leaves the old key for all stores (seed ${SEED})`, async (t) => {
  const { user } = await userWithStores(t);
  const stores = [HOST_STORE, address, SHARED_STORE];
  const keys = [user.config.key.login, 'the other login key'];
  const param = { oldKey: keys[0], newKey: keys[1] };
  const initWith = (key) => user.tryInit({ ...user.config, key: { login: key } });
  const left = () => fs.readdirSync(user.sdkDir).filter((name) => /\.bak|\.old|keyreset/.test(name));
  const opening = () => keys.filter((key) => stores.every((uid) => user.opensStore(uid, key)));
  // The last to move, so that the others have moved and must be put back when it fails.
  const last = stores.map((uid) => user.storeFile(uid)).sort().at(-1);
  const { skipped, release } = pinned(last);
  if (skipped) return t.skip(skipped);
  try {
    assert.notEqual((await user.cmd('resetLoginKey', param)).code, 0);
    assert.deepEqual(opening(), [keys[0]]);
    assert.deepEqual(left(), []);
    const random = randomSource(`failed move ${SEED}`);
    for (let round = 0; round < ROUNDS; round++) {
      await killDuring(user, 'resetLoginKey', param, random() * 12);
      user.start();
      assert.equal((await initWith(keys[0])).code, 0, `round ${round}`);
      assert.deepEqual(opening(), [keys[0]], `round ${round}`);
      assert.deepEqual(left(), [], `round ${round}`);
    }
  } finally {
    release();
  }
  await user.ok('resetLoginKey', param);
  assert.deepEqual(opening(), [keys[1]]);
});

test('a store that a reset could not put back is not taken for a wrong login key', async (t) => {
  const { user } = await userWithStores(t);
  const stores = [HOST_STORE, address, SHARED_STORE];
  const keys = [user.config.key.login, 'the other login key'];
  const before = stores.map((uid) => fs.readFileSync(user.storeFile(uid)));
  await user.ok('resetLoginKey', { oldKey: keys[0], newKey: keys[1] });
  await user.stop();
  // What a reset leaves whose journal could not be removed once every store had moved.
  stores.forEach((uid, n) => fs.writeFileSync(`${user.storeFile(uid)}.old`, before[n]));
  const names = stores.map((uid) => `${path.basename(user.storeFile(uid))}\n`);
  fs.writeFileSync(path.join(user.sdkDir, 'keyreset.undo'), names.join(''));
  const { skipped, release } = pinned(user.storeFile(HOST_STORE));
  if (skipped) return t.skip(skipped);
  try {
    user.start();
    // The engine's own store cannot go back, so neither key opens every store: the app must not
    // be told for either that the login key is wrong, for which it would offer to wipe the folder.
    const codesWith = async (login) => {
      const codes = [(await user.tryInit({ ...user.config, key: { login } })).code];
      if (codes[0] === 0) {
        codes.push((await user.cmd('getVkmCommonKey')).code);
        codes.push((await user.cmd('getEccPubKey', { quarid: address })).code);
      }
      await user.stop();
      user.start();
      return codes;
    };
    assert.deepEqual(await codesWith(keys[0]), [10000013]);
    assert.deepEqual(await codesWith(keys[1]), [0, 10000013, 10000013]);
    await user.stop();
  } finally {
    release();
  }
  user.start();
  assert.equal((await user.tryInit()).code, 0);
  assert.ok(stores.every((uid) => user.opensStore(uid, keys[0])));
  assert.deepEqual(fs.readdirSync(user.sdkDir).filter((name) => /\.old|keyreset/.test(name)), []);
});

test('an undo cut short at a store that cannot be replaced is settled at the next start', async (t) => {
  const { user } = await userWithStores(t);
  const stores = [HOST_STORE, address, SHARED_STORE];
  await user.stop();
  // The engine's own store could not move; the undo had dropped its new copy, not yet its old one.
  const own = user.storeFile(HOST_STORE);
  fs.copyFileSync(own, `${own}.old`);
  const names = stores.map((uid) => `${path.basename(user.storeFile(uid))}\n`);
  fs.writeFileSync(path.join(user.sdkDir, 'keyreset.undo'), names.join(''));
  const { skipped, release } = pinned(own);
  if (skipped) return t.skip(skipped);
  try {
    user.start();
    assert.equal((await user.tryInit()).code, 0);
    assert.deepEqual(fs.readdirSync(user.sdkDir).filter((name) => /\.old|keyreset/.test(name)), []);
  } finally {
    release();
  }
  // Nor does it keep a later reset from being made.
  await user.ok('resetLoginKey', { oldKey: user.config.key.login, newKey: 'the other login key' });
  assert.ok(stores.every((uid) => user.opensStore(uid, 'the other login key')));
});

test(`a backup killed at any moment leaves no copy of the keys behind (seed ${SEED})`, async (t) => {
  const { user } = await userWithStores(t);
  const backUpPath = path.join(user.folder, 'backups');
  const backup = { quarid: address, pwd: 'the backup password', backUpPath };
  const { desc: filePath } = await user.ok('backupVkm', backup);
  const random = randomSource(`backup ${SEED}`);
  const storeFolderFiles = () => fs.readdirSync(user.sdkDir).filter((name) => name.includes('.cfs'));
  const expected = storeFolderFiles();
  for (let round = 0; round < ROUNDS; round++) {
    await killDuring(user, 'backupVkm', backup, random() * 5);
    user.start();
    await user.init();
    assert.deepEqual(storeFolderFiles(), expected, `round ${round}`);
    assert.deepEqual(await user.cmd('backupVkm', backup), { code: 0, desc: filePath });
    assert.deepEqual(fs.readdirSync(backUpPath), [path.basename(filePath)], `round ${round}`);
  }
});

/** Each turns a store file's bytes into damaged ones; a code other than 10000004 follows. */
const DAMAGES = [
  ['truncated', (bytes) => bytes.subarray(0, 100)],
  ['cut in half', (bytes) => bytes.subarray(0, bytes.length / 2)],
  ['zeroed', (bytes) => Buffer.alloc(bytes.length)],
  ['random bytes', (bytes) => {
    const random = randomSource(`damage ${SEED}`);
    return Buffer.from(bytes.map(() => Math.floor(random() * 256)));
  }],
  // Only what the store holds about itself tells this one: the file's cipher does not.
  ['a bit flipped in the public key', (bytes) => {
    const flipped = Buffer.from(bytes);
    flipped[2152 + 4264 * 8 + 2141] ^= 4;
    return flipped;
  }],
  // The garbled block marks the first piece of the private key as encrypted, which no tag confirms.
  ['a bit flipped in the encrypted flag of a piece of the private key', (bytes) => {
    const flipped = Buffer.from(bytes);
    flipped[2152 + 4264 * 4 + 4257] ^= 4;
    return flipped;
  }, 10000021],
];

/**
 * What an interrupted reset may leave beside the account's whole store, planted by each row: the
 * journal that names the store, and the copy that would take its place. `outside` is a file beyond
 * the folder.
 */
const RESET_LEFTOVERS = (() => {
  const store = (user) => user.storeFile(address);
  const journal = (user, name = 'keyreset.undo') => path.join(user.sdkDir, name);
  const names = (user) => `${path.basename(store(user))}\n`;
  const garbage = (bytes) => Buffer.from(bytes.map((_, n) => (n * 131 + 7) % 256));
  const withJournal = (user) => fs.writeFileSync(journal(user), names(user));
  const withOld = (make) => (user, bytes, outside) => {
    withJournal(user);
    make(`${store(user)}.old`, bytes, outside);
  };
  const damagedOld = (user, bytes) => fs.writeFileSync(`${store(user)}.old`, garbage(bytes));
  const damagedJournal = (make) => (user, bytes, outside) => {
    make(journal(user), outside);
    damagedOld(user, bytes);
  };
  const earlier = (make) => (user, bytes, outside) => {
    fs.writeFileSync(journal(user, 'keyreset.journal'), names(user));
    make(`${store(user)}.bak`, bytes, outside);
  };
  return [
    ...[...DAMAGES, ['bytes flipped', CONTENT_DAMAGES.at(-1)[1]]].map(
      ([what, damage]) => [`an old copy of ${what}`, withOld((file, bytes) => fs.writeFileSync(file, damage(bytes)))],
    ),
    ['an empty old copy', withOld((file) => fs.writeFileSync(file, ''))],
    ['an old copy that is a link outside', withOld((file, _, outside) => fs.symlinkSync(outside, file))],
    ['an old copy that is a FIFO', withOld((file) => execFileSync('mkfifo', [file]))],
    ['an old copy that is a directory', withOld((file) => fs.mkdirSync(file))],
    ['a damaged journal', damagedJournal((file) => fs.writeFileSync(file, 'not\0a list'))],
    ['an empty journal', damagedJournal((file) => fs.writeFileSync(file, ''))],
    ['a journal that is a link outside', damagedJournal((file, outside) => fs.symlinkSync(outside, file))],
    ['a journal that is a directory', damagedJournal((file) => fs.mkdirSync(file))],
    ["an earlier release's garbage copy", earlier((file, bytes) => fs.writeFileSync(file, garbage(bytes)))],
    ["an earlier release's linked copy", earlier((file, _, outside) => fs.symlinkSync(outside, file))],
  ];
})();

test("what an interrupted reset left never takes the place of an account's whole store", async (t) => {
  const { user, publicKey } = await userWithStores(t);
  const key = user.config.key.login;
  const outside = path.join(user.folder, 'letter.txt');
  fs.writeFileSync(outside, 'a file of the user, not of the engine');
  const outsideBefore = fs.readFileSync(outside);
  const leftovers = () => fs.readdirSync(user.sdkDir).filter((name) => /\.(?:bak|old)$|^keyreset\.(?:undo|journal)$/.test(name));
  await user.stop();
  for (const [what, plant] of RESET_LEFTOVERS) {
    const bytes = fs.readFileSync(user.storeFile(address));
    plant(user, bytes, outside);
    user.start();
    await user.init();
    assert.equal((await user.ok('getEccPubKey', { quarid: address })).param1, publicKey, what);
    assert.deepEqual(fs.readFileSync(user.storeFile(address)), bytes, what);
    assert.deepEqual(leftovers(), [], what);
    assert.deepEqual(fs.readFileSync(outside), outsideBefore, what);
    // Nor does what it left block the next reset.
    await user.ok('resetLoginKey', { oldKey: key, newKey: key });
    assert.ok(user.opensStore(address, key), what);
    await user.stop();
  }
});

test('damaged stores that hold no account key are set aside and made anew', async (t) => {
  const { user, publicKey } = await userWithStores(t);
  const wrongKey = { ...user.config, key: { login: 'a wrong login key' } };
  const setAside = () => fs.readdirSync(user.sdkDir).filter((name) => name.includes('.damaged-'));
  let sharedKey = (await user.ok('getVkmCommonKey')).vkmCommonKey;
  await user.stop();
  for (const [what, damage] of DAMAGES) {
    const damaged = [HOST_STORE, SHARED_STORE].map((uid) => {
      const bytes = damage(fs.readFileSync(user.storeFile(uid)));
      fs.writeFileSync(user.storeFile(uid), bytes);
      return bytes;
    });
    const earlier = setAside();
    user.start();
    assert.equal((await user.tryInit(wrongKey)).code, 10000001, what);
    assert.deepEqual(setAside(), earlier, what);
    await user.init();

    const { vkmCommonKey } = await user.ok('getVkmCommonKey');
    assert.notEqual(vkmCommonKey, sharedKey, what);
    sharedKey = vkmCommonKey;
    assert.equal((await user.ok('getEccPubKey', { quarid: address })).param1, publicKey, what);
    const kept = setAside().filter((name) => !earlier.includes(name));
    const keptBytes = kept.map((name) => fs.readFileSync(path.join(user.sdkDir, name)));
    assert.deepEqual(keptBytes.sort(Buffer.compare), damaged.sort(Buffer.compare), what);
    await user.stop();
  }
});

test('a login-key reset is refused while the store of an account is damaged, and changes no store', async (t) => {
  const [bob] = await (await World.start(t)).loggedIn('bob@one.test');
  await bob.stop();
  const file = bob.storeFile(bob.address);
  const bytes = fs.readFileSync(file);
  const reset = { oldKey: bob.config.key.login, newKey: 'the other login key' };
  const stores = () => [...entriesIn(bob.sdkDir)].filter(([name]) => /\.cfs|keyreset/.test(name));
  const damagedInside = DAMAGES.slice(-2).map(([what, damage, code]) => [what, () => fs.writeFileSync(file, damage(bytes)), code]);
  for (const [what, damage, code = 10000004] of [
    ['cut in half', () => fs.writeFileSync(file, bytes.subarray(0, bytes.length / 2))],
    ['a link that leads nowhere', () => fs.symlinkSync(path.join(bob.folder, 'nowhere'), file)],
    ['a link to the host store', () => fs.symlinkSync(bob.storeFile(HOST_STORE), file)],
    // Stores that open under the old key, but whose own checks fail.
    ...damagedInside,
  ]) {
    fs.rmSync(file);
    damage();
    const before = stores();
    bob.start();
    await bob.init();
    const answer = await bob.cmd('resetLoginKey', reset);
    assert.deepEqual(answer, { code, desc: 'the key store is damaged; restore a backup' }, what);
    await bob.stop();
    assert.deepEqual(stores(), before, what);
  }
});

test('a damaged account store is reported as damaged, left as it is, and restored', async (t) => {
  const { user, publicKey } = await userWithStores(t);
  const backup = { quarid: address, pwd: 'a password', backUpPath: path.join(user.folder, 'backups') };
  const { desc: filePath } = await user.ok('backupVkm', backup);
  await user.stop();
  const file = user.storeFile(address);
  const original = fs.readFileSync(file);
  let damaged;
  for (const [what, damage, code = 10000004] of DAMAGES) {
    const damagedAnswer = { code, desc: 'the key store is damaged; restore a backup' };
    damaged = damage(original);
    fs.writeFileSync(file, damaged);
    await user.restart();
    assert.equal((await user.cmd('getEccPubKey', { quarid: address })).code, code, what);
    assert.deepEqual(await user.cmd('backupVkm', backup), damagedAnswer, what);
    assert.deepEqual(await user.cmd('login', { quarid: address }), damagedAnswer, what);
    assert.deepEqual(await user.cmd('registerQuarid', { quarid: address }), damagedAnswer, what);
    await user.stop();
    assert.deepEqual(fs.readFileSync(file), damaged, what);
  }

  user.start();
  await user.init();
  const wrongBackup = { quarid: address, filePath, pwd: 'not the password' };
  assert.equal((await user.cmd('restoreVkm', wrongBackup)).code, 10000005);
  assert.deepEqual(fs.readFileSync(file), damaged, 'a refused restore keeps the file');
  await user.ok('restoreVkm', { quarid: address, filePath, pwd: backup.pwd });
  assert.equal((await user.ok('getEccPubKey', { quarid: address })).param1, publicKey);
  const kept = fs.readdirSync(user.sdkDir).filter((name) => name.startsWith(`${path.basename(file)}.damaged-`));
  assert.equal(kept.length, 1);
});

/**
 * Where the regions of a store lie: the file is its plain buffer under a block cipher without
 * chaining, so a bit flipped in the file damages the 16 bytes of the buffer around it.
 */
const STORE_REGIONS = (() => {
  const header = 16;
  const nodes = [...'root r4 r3 r2 r1 des a t p'.split(' ').entries()];
  const node = (n) => 2152 + 4264 * n;
  return [
    ['the magic', 3],
    ['the header count', 9],
    ["the header's first byte and id", header + 5],
    ['the format version', header + 66],
    ['the signature', header + 80],
    ["the signature's unused end", header + 900],
    ['the digest', header + 1100],
    ["the header's unused area", header + 1600],
    ["the header's size", header + 2125],
    ['the node count', 2146],
    ...nodes.flatMap(([n, name]) => [
      [`.${name}: its ids`, node(n) + 12],
      [`.${name}: its name`, node(n) + 53],
      [`.${name}: its second name`, node(n) + 1000],
      [`.${name}: its data`, node(n) + 2141],
      [`.${name}: its data's unused area`, node(n) + 3000],
      [`.${name}: its key block`, node(n) + 4200],
      [`.${name}: its encrypted flag`, node(n) + 4257],
    ]),
    ['the padding', -1],
  ];
})();

test('a key store with a bit flipped anywhere is told as damaged, or still holds its key pair', async (t) => {
  const [bob] = await (await World.start(t)).loggedIn('bob@one.test');
  const quarid = bob.address;
  const { param1: publicKey } = await bob.ok('getEccPubKey', { quarid });
  const data = 'sealed before the damage';
  const { param1: envelope } = await bob.ok('eccEncryptData', { quarid, data });
  await bob.stop();
  const file = bob.storeFile(quarid);
  const original = fs.readFileSync(file);
  const damagedAnswer = { code: 10000004, desc: 'the key store is damaged; restore a backup' };
  const random = randomSource(`bit ${SEED}`);
  // The first row is the store as the engine wrote it.
  for (const [what, offset] of [['no flip', null], ...STORE_REGIONS]) {
    const bytes = Buffer.from(original);
    if (offset !== null) bytes[(offset + bytes.length) % bytes.length] ^= 1 << Math.floor(random() * 8);
    fs.writeFileSync(file, bytes);
    bob.start();
    await bob.init();
    const login = await bob.cmd('login', { quarid });
    if (login.code === 200) {
      assert.equal((await bob.ok('getEccPubKey', { quarid })).param1, publicKey, what);
      assert.equal((await bob.ok('eccDecryptData', { quarid, data: envelope })).param1, data, what);
    } else {
      assert.notEqual(what, 'no flip', JSON.stringify(login));
      // A piece of the private key that does not decode has a code of its own.
      assert.ok([10000004, 10000021].includes(login.code), `${what}: ${JSON.stringify(login)}`);
      assert.deepEqual(login, { ...damagedAnswer, code: login.code }, what);
      assert.equal((await bob.cmd('getEccPubKey', { quarid })).code, login.code, what);
    }
    await bob.stop();
    assert.deepEqual(fs.readFileSync(file), bytes, what);
  }
});
