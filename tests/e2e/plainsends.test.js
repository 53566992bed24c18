'use strict';
// Messages that travel otherwise than sealed for a peer: as e-mail, or as a raw request.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { columnsOf, compose, messageRows, say, textOf } = require('./support/chat');
const { Group } = require('./support/groups');
const { World } = require('./support/world');

const MAIL = { space: 12, command: 1 };
const [SENT, FAILED] = [1, 2];
const [VCARD, FILE] = [4, 14];

test('a plain e-mail address is written to through the mail gateway', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann] = await world.loggedIn('ann@one.test');
  const address = 'carol@gmail.com';
  const mails = () => service.call('gateway.frames', MAIL);

  await t.test('once, beside the own copy', async () => {
    const msgId = await say(ann, address, 'by mail');
    const summary = ({ receiver, json }) => [receiver, json.msg_id, textOf(json)];
    assert.deepEqual((await mails()).map(summary), [[address, msgId, 'by mail']]);
    const copies = await service.call('gateway.frames', { space: 1, command: 1 });
    assert.deepEqual(copies.map(({ receiver }) => receiver), [ann.address]);
    assert.deepEqual(columnsOf(ann, msgId, 'status'), [SENT]);
  });

  await t.test('a refusal is no ban', async () => {
    await service.call('gateway.fault', { kind: 'answer', match: MAIL, code: 403, message: 'no' });
    const draft = await compose(ann, address, 'refused');
    assert.deepEqual(await ann.cmd('sendMessage', draft), { code: 404, desc: 'no' });
    assert.deepEqual(columnsOf(ann, draft.msgId, 'status'), [FAILED]);
  });

  const feedId = 'BEGIN:VCARD\nVERSION:3.0\nN:../../Dan\nEND:VCARD\n';
  const card = (content) => compose(ann, address, '', { bodyType: VCARD, content });

  await t.test('a card goes as a link, and its file harms no other', async () => {
    const download = (name) => path.join(ann.downloadDir, name);
    fs.writeFileSync(download('Dan.vcf'), 'mine');
    const draft = await card({ feedId });
    await ann.ok('sendMessage', draft);

    const { json } = (await mails()).at(-1);
    const { url, pwd, ...kind } = JSON.parse(json.content);
    assert.deepEqual([json.body_type, kind], [FILE, { desc: 'vcard', format: 'vcard' }]);
    const zip = path.join(world.folder, 'card.zip');
    fs.writeFileSync(zip, await service.call('files.get', { url }), 'base64');
    assert.equal(execFileSync('unzip', ['-p', '-P', pwd, zip], { encoding: 'utf8' }), feedId);
    const read = (name) => fs.readFileSync(download(name), 'utf8');
    assert.deepEqual([read('Dan.vcf'), read('Dan(1).vcf')], ['mine', feedId]);
    assert.deepEqual(columnsOf(ann, draft.msgId, 'bodyType', 'content'), [VCARD, JSON.stringify({ feedId })]);
  });

  await t.test('a card that is empty or not uploaded sends nothing', async () => {
    const before = (await mails()).length;
    assert.equal((await ann.cmd('sendMessage', await card({}))).code, 10018);
    await service.call('http.fault', { kind: 'answer', match: { path: '/uploadFile' }, status: 503, times: -1 });
    assert.equal((await ann.cmd('sendMessage', await card({ feedId }))).code, 10006);
    assert.equal((await mails()).length, before);
  });
});

test("a raw message is answered with its peer's reply, and not stored", async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test');
  const group = await Group.create(world, 'd', ann);
  const keyStores = ann.keyStoreFiles();
  const content = { type: 'A007', body: { groupChat: group.address } };
  const draft = await compose(ann, group, '', { chatType: -2, sessionId: ann.sessionWith(group), content });

  const { code, desc } = await ann.cmd('sendMessage', draft);
  assert.deepEqual([code, JSON.parse(desc).data.groupChatName], [0, 'Team']);
  assert.deepEqual(messageRows(ann, `msgId = '${draft.msgId}'`), []);
  assert.deepEqual(ann.keyStoreFiles(), keyStores);
});
