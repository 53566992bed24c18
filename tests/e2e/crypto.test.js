'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const peer = require('../service/crypto');
const { say, textOf } = require('./support/chat');
const { post } = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const data = 'a secret text, 秘密, of more than two blocks';
const fromText = (text) => Buffer.from(text, 'base64url');
const SECP256K1 = 3;
const failure = (code, param1 = '') => ({ code, param1, param2: '', param3: '' });

test('the crypto commands', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised();
  const quarid = ann.address;
  const result = async (command, params) => (await ann.ok(command, params)).param1;
  const inFolder = (name) => path.join(world.folder, name);
  const write = (name, content) => fs.writeFileSync(inFolder(name), content);
  const openssl = (command, input) => execFileSync('openssl', command.split(' '), { input, cwd: world.folder });

  await t.test('SM2 agrees with openssl', async () => {
    const { param1: publicKey, param2: key } = await ann.ok('sm2_generateKey');
    write('public', fromText(publicKey));
    write('private', fromText(key));
    const withPublic = 'pkeyutl -keyform DER -pubin -inkey public';
    const withPrivate = 'pkeyutl -keyform DER -inkey private';

    write('signature', fromText(await result('sm2_signData', { key, data })));
    write('data', data);
    openssl(`${withPublic} -verify -rawin -digest sm3 -sigfile signature -in data`);
    const sig = openssl(`${withPrivate} -sign -rawin -digest sm3 -in data`).toString('base64url');
    await ann.ok('sm2_verifyData', { key: publicKey, sig, data });
    assert.deepEqual(await ann.cmd('sm2_verifyData', { key: publicKey, sig, data: 'other' }), failure(10001003));

    const ours = fromText(await result('sm2_encryptData', { key: publicKey, data }));
    assert.equal(openssl(`${withPrivate} -decrypt`, ours).toString(), data);
    const cipher = openssl(`${withPublic} -encrypt`, data).toString('base64url');
    assert.equal(await result('sm2_decryptData', { key, cipher }), data);
  });

  await t.test('SM3 and SM4 agree with openssl', async () => {
    assert.equal(await result('sm3', { data }), openssl('dgst -sm3 -binary', data).toString('base64url'));
    const [key, iv] = ['0123456789abcdef', 'fedcba9876543210'];
    const hex = (text) => Buffer.from(text).toString('hex');
    for (const [mode, name] of ['ecb', 'cbc', 'cfb', 'ctr', 'ofb'].entries()) {
      const options = `-K ${hex(key)}${name === 'ecb' ? '' : ` -iv ${hex(iv)}`}`;
      const cipher = openssl(`enc -sm4-${name} ${options}`, data).toString('base64url');
      assert.equal(await result('sm4_encryptData', { key, iv, mode, data }), cipher);
      assert.equal(await result('sm4_decryptData', { key, iv, mode, cipher }), data);
    }
  });

  await t.test("ECC and AES agree with the service's own cryptography", async () => {
    const publicKey = await result('getEccPubKey', { quarid });
    const sign = await result('eccSign', { quarid, data });
    assert.ok(peer.verify(publicKey, data, sign));
    await ann.ok('eccVerifySign', { quarid, data, sign });
    assert.notEqual((await ann.cmd('eccVerifySign', { quarid, data: 'other', sign })).code, 0);

    for (const envelope of [peer.seal(publicKey, data), await result('eccEncryptData', { quarid, data })]) {
      assert.equal(await result('eccDecryptData', { quarid, data: envelope }), data);
    }
    const bob = peer.generateKeyPair();
    const forBob = await result('eccEncryptDataWithPK', { pubkey: bob.publicKey, data });
    assert.equal(peer.open(bob.privateKey, forBob).toString(), data);

    const key = Buffer.alloc(32, 0xfb);
    const cipher = peer.groupEncrypt(key, data);
    assert.equal(await result('aesEncryptData', { key: key.toString('base64url'), data }), cipher);
    assert.equal(await result('aesDecryptData', { key: key.toString('base64url'), data: cipher }), data);
  });

  await t.test('files agree with zip, unzip and openssl', async () => {
    const key = 'the zip password';
    const [source, archive, dest] = ['source.txt', 'archive.zip', 'dest'].map(inFolder);
    for (const content of ['', data.repeat(1000)]) {
      write('source.txt', content);
      await ann.ok('aesEncryptFile', { key, path: source, dest: archive });
      assert.equal(execFileSync('unzip', ['-p', '-P', key, archive, 'source.txt']).toString(), content);
      fs.rmSync(archive);
      execFileSync('zip', ['-j', '-P', key, archive, source]);
      assert.equal(await result('aesDecryptFile', { key, path: archive, dest }), 'source.txt');
      assert.equal(fs.readFileSync(dest, 'utf8'), content);
      const digest = openssl('dgst -sha256 -binary source.txt').toString('base64');
      assert.equal(await result('sha256Withfile', { path: source }), digest.slice(0, -1).replaceAll('/', '-'));
    }

    const contents = () => [source, archive, dest].map((file) => fs.readFileSync(file));
    const before = contents();
    for (const [command, params] of [
      ['aesDecryptFile', { key: 'wrong', path: archive, dest }],
      ['aesDecryptFile', { key, path: archive, dest: archive }],
      ['aesEncryptFile', { key, path: source, dest: source }],
      ['aesEncryptFile', { key, path: inFolder('missing'), dest: archive }],
    ]) {
      assert.equal((await ann.cmd(command, params)).code, 1, JSON.stringify(params));
    }
    assert.deepEqual(contents(), before);
  });

  await t.test('names outside ASCII are marked as UTF-8, and read with or without the mark', async () => {
    const key = 'the zip password';
    const names = ['报告 Größe.txt', 'plain.txt'];
    const [archive, byZip, dest] = ['names.zip', 'byzip.zip', 'dest'].map(inFolder);
    const entries = (file) => {
      const script = `import json, sys, zipfile
print(json.dumps([[i.filename, i.flag_bits & 0x800] for i in zipfile.ZipFile(sys.argv[1]).infolist()]))`;
      return JSON.parse(execFileSync('python3', ['-c', script, file]));
    };
    // unzip reads the mark only on entries that say they were made on Unix.
    const unzipped = (file) =>
      execFileSync('unzip', ['-Z1', file], { env: { ...process.env, LC_ALL: 'C.UTF-8' } }).toString();
    for (const [name, flag] of [[names[0], 0x800], [names[1], 0]]) {
      write(name, data);
      await ann.ok('aesEncryptFile', { key, path: inFolder(name), dest: archive });
      assert.deepEqual(entries(archive), [[name, flag]]);
      assert.equal(unzipped(archive), `${name}\n`);
      assert.equal(await result('aesDecryptFile', { key, path: archive, dest }), name);
    }
    // zip marks no name, and leaves readers to guess its code page.
    execFileSync('zip', ['-q', '-j', '-P', key, byZip, inFolder(names[0])]);
    assert.notDeepEqual(entries(byZip), [[names[0], 0x800]]);
    assert.equal(await result('aesDecryptFile', { key, path: byZip, dest }), names[0]);
  });

  await t.test('devices and pipes are refused at once, and leave nothing behind', async () => {
    const key = 'the zip password';
    const [source, archive, dest, pipe] = ['source.txt', 'archive.zip', 'dest', 'pipe'].map(inFolder);
    write('source.txt', data);
    execFileSync('mkfifo', [pipe]);
    for (const special of ['/dev/zero', pipe]) {
      for (const [command, params, code] of [
        ['sha256Withfile', { path: special }, -1],
        ['aesEncryptFile', { key, path: special, dest: archive }, 1],
        ['aesDecryptFile', { key, path: special, dest }, 1],
        ['aesDecryptFile', { key: '', path: special, dest }, 1],
      ]) {
        assert.deepEqual(await ann.cmd(command, params), failure(code), `${command} ${special}`);
      }
    }
    for (const command of ['aesEncryptFile', 'aesDecryptFile']) {
      assert.equal((await ann.cmd(command, { key: '', path: source, dest: pipe })).code, 1, command);
    }
    assert.deepEqual(fs.readdirSync(world.folder).filter((name) => name.endsWith('.part')), []);
    assert.ok(fs.statSync(pipe).isFIFO());
  });

  await t.test('bad parameters are refused by the command or by the library', async () => {
    const key = '0123456789abcdef';
    for (const [command, params, ...answer] of [
      ['sm2_signData', { data }, -1],
      ['sm2_verifyData', { key, data }, -1],
      ['sm2_encryptData', { key, data }, 10001001],
      ['sm3', {}, 10001005],
      ['sm4_encryptData', { key, data, mode: '0' }, -1],
      ['sm4_encryptData', { key, data, mode: 1 }, 10001005],
      ['sm4_decryptData', { key, data, mode: 0 }, -1],
      ['aesEncryptData', { data }, 10000010],
      ['eccSign', { data }, 10000003, 'initVKMSDK failed'],
      ['sha256Withfile', { path: world.folder }, -1],
    ]) {
      assert.deepEqual(await ann.cmd(command, params), failure(...answer), command);
    }
  });

  await ann.stop();
  assert.doesNotMatch(ann.logs() + ann.output(), /a secret text|0123456789abcdef|the zip password/);
});

test('accounts of two encryption methods talk both ways, in chats and topics', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised('ann@one.test');
  await ann.ok('setLvrxEncryptMethod', { encryptMethod: SECP256K1 });
  await ann.register();
  await ann.login();
  const [bob] = await world.loggedIn('bob@one.test');
  const curveOf = async (user) => {
    const key = await world.service.call('keys.get', { address: user.address });
    return crypto.createPublicKey({ key: Buffer.from(key, 'base64url'), format: 'der', type: 'spki' })
      .asymmetricKeyDetails.namedCurve;
  };
  assert.deepEqual([await curveOf(ann), await curveOf(bob)], ['secp256k1', 'secp521r1']);

  for (const [from, to] of [[ann, bob], [bob, ann]]) {
    const msgId = await say(from, to, `from ${from.address}`);
    assert.equal(textOf(await to.waitForEvent('onRecvMsg', { msgId })), `from ${from.address}`);
  }
  for (const [from, to] of [[ann, bob], [bob, ann]]) {
    const msgId = await post(from, `topic of ${from.address}`, { to: [to] });
    const { message } = await to.waitForEvent('onRecvNewTopicMessage', { message: { msgId } });
    assert.equal(textOf(message), `topic of ${from.address}`);
  }

  // The crypto commands seal for a key of either curve, and open with the own one.
  const quarid = ann.address;
  for (const keyType of [0, SECP256K1]) {
    const other = peer.generateKeyPair(keyType);
    const { param1: sealed } = await ann.ok('eccEncryptDataWithPK', { pubkey: other.publicKey, data });
    assert.equal(peer.open(other.privateKey, sealed).toString(), data);
  }
  const { param1: own } = await ann.ok('eccEncryptData', { quarid, data });
  assert.equal((await ann.ok('eccDecryptData', { quarid, data: own })).param1, data);
});

test('a partial output that a killed process left behind is removed at the next start', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised();
  const [source, dest] = ['large', 'dest'].map((name) => path.join(world.folder, name));
  fs.writeFileSync(source, '');
  fs.truncateSync(source, 2 ** 30); // Sparse: it takes no room but is slow to copy.
  const staged = () => fs.readdirSync(world.folder).filter((name) => name.endsWith('.part'));

  const copying = ann.cmd('aesDecryptFile', { key: '', path: source, dest }).catch(() => 'killed');
  await waitUntil(() => staged().length === 1, 'the staged copy');
  await ann.kill();
  assert.equal(await copying, 'killed');
  assert.equal(staged().length, 1);

  ann.start();
  await ann.init();
  assert.deepEqual(staged(), []);
  assert.ok(!fs.existsSync(dest));
});
