'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { readVCard, vCard } = require('./support/vcards');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const quarid = 'ann@one.test';
const CARDS = 160;
const [PUT, GET, DELETE] = [1, 2, 3].map((command) => ({ space: 9, command }));

async function localCards(user) {
  const { cardList } = await user.ok('getMyCardsFromLocal', { quarid });
  return cardList.map(({ cardId, name, isDefault }) => [cardId, name, isDefault]);
}

test('own cards follow the account to a fresh device', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(quarid);
  assert.deepEqual(await localCards(ann), [[-1, 'ann', true]]);
  const made = readVCard((await ann.ok('getDefaultCard', { quarid })).content);
  assert.deepEqual([made.n, made.email], [['ann'], [quarid]]);
  assert.match(made.photo[0], /^http/);
  assert.equal((await ann.cmd('deleteMyCard', { quarid, cardId: 1 })).code, 10026);

  const create = (name) => ann.ok('createMyCard', { quarid, content: vCard(name) });
  const [work, old] = [await create('Work'), await create('Old')];
  await ann.ok('updateMyCard', { quarid, cardId: work.cardId, content: vCard('安', 'TEL:123') });
  await ann.ok('setDefaultCard', { quarid, cardId: work.cardId });
  await ann.ok('deleteMyCard', { quarid, cardId: old.cardId });
  const expected = [[1, 'ann', false], [2, '安', true]];
  assert.deepEqual(await localCards(ann), expected);

  // An unknown card changes nothing, here or in the cloud.
  await world.service.call('gateway.frames.clear');
  for (const command of ['setDefaultCard', 'updateMyCard']) {
    const answer = await ann.cmd(command, { quarid, cardId: 99 });
    assert.deepEqual(answer, { code: 10013, desc: `${command} failed` });
  }
  assert.deepEqual(await world.service.call('gateway.frames', PUT), []);

  const fresh = await world.secondDevice(ann);
  await fresh.login();
  assert.deepEqual(await localCards(fresh), expected);
  const [card] = (await fresh.ok('getMyDefCards', { quarids: [quarid] })).cards;
  assert.deepEqual(readVCard(card.content), { version: ['3.0'], n: ['安'], tel: ['123'] });

  // Without the cloud, only a new card and a new default are kept.
  await world.service.call('gateway.fault', { kind: 'answer', match: PUT, code: 500, times: -1 });
  const answer = await ann.cmd('createMyCard', { quarid, content: vCard('New') });
  assert.deepEqual(answer, { code: 10006, desc: 'uploadMyCard failed', cardId: 4 });
  assert.equal((await ann.cmd('setDefaultCard', { quarid, cardId: 4 })).code, 10006);
  assert.equal((await ann.cmd('deleteMyCard', { quarid, cardId: 1 })).code, 10013);
  assert.deepEqual(await localCards(ann), [[1, 'ann', false], [2, '安', false], [4, 'New', true]]);

  // What the cloud missed goes with the next change.
  await world.service.call('gateway.fault.clear');
  await ann.ok('updateMyCard', { quarid, cardId: 4, content: vCard('Newer') });
  const inCloud = JSON.parse(await world.service.call('cloud.get', { address: quarid, key: 'myCards' }));
  assert.deepEqual(inCloud.map(({ cardId }) => cardId), [1, 2, 4]);
});

// Another account's cards are not kept here: no default card is made up for it.
test("the card commands refuse an address that is not this installation's own", async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn(quarid, 'bob@one.test');
  const refused = { code: -1, desc: `not an own address: ${bob.address}` };
  const [own] = (await ann.ok('getMyDefCards', { quarids: [quarid] })).cards;
  for (const command of ['getMyCards', 'getMyCardsFromLocal', 'getDefaultCard']) {
    assert.deepEqual(await ann.cmd(command, { quarid: bob.address }), refused, command);
  }
  for (const command of ['getMyDefCards', 'getMyDefCardsFromLocal']) {
    const answer = await ann.cmd(command, { quarids: [bob.address, quarid] });
    assert.deepEqual(answer, { ...refused, cards: [own] }, command);
  }
  assert.equal((await bob.ok('getMyDefCards', { quarids: [bob.address] })).cards[0].quarid, bob.address);
  await world.service.call('gateway.frames.clear');
  const writes = [
    ['createMyCard', { quarid: bob.address, content: vCard('Not Bob') }, { cardId: -1 }],
    ['updateMyCard', { quarid: bob.address, cardId: 1, content: vCard('Not Bob') }],
    ['deleteMyCard', { quarid: bob.address, cardId: 1 }],
    ['setDefaultCard', { quarid: bob.address, cardId: 1 }],
  ];
  for (const [command, params, more] of writes) {
    assert.deepEqual(await ann.cmd(command, params), { ...refused, ...more }, command);
  }
  assert.deepEqual(await world.service.call('gateway.frames', PUT), []);
  assert.deepEqual(ann.query(`select quarid from BizCard where quarid <> '${quarid}'`), []);
  // The own address is known however it is written.
  for (const command of ['getMyCards', 'getMyCardsFromLocal']) {
    const { cardList } = await ann.ok(command, { quarid: ' Ann@One.Test' });
    assert.deepEqual(cardList.map((card) => [card.quarid, card.name, card.isDefault]), [[quarid, 'ann', true]], command);
  }
  await ann.ok('createMyCard', { quarid: ' Ann@One.Test', content: vCard('Written') });
  assert.ok((await localCards(ann)).some(([, name]) => name === 'Written'));
});

test("a cloud copy stores only the account's own cards, and none when it is malformed", async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(quarid);
  async function fetch(cards) {
    const content = JSON.stringify(cards);
    await world.service.call('cloud.put', { address: quarid, key: 'myCards', content });
    await ann.ok('getMyCards', { quarid });
    return localCards(ann);
  }
  const own = { cardId: 4, content: vCard('Ann') };
  assert.deepEqual(await fetch([own, { cardId: 'x' }]), [[-1, 'ann', true]]);
  const others = [{ quarid: 'eve@one.test', cardId: 1 }, { quarid, cardId: 2, isOrg: true }];
  assert.deepEqual(await fetch([...others, own]), [[4, 'Ann', true]]);
  assert.doesNotMatch(fs.readdirSync(ann.sdkDir).join(), /eve@/);
});

test('private settings reach the cloud in order, a fresh device, and no log', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(quarid);
  const setting = { quarid, key: 'theme' };
  const inCloud = () => world.service.call('cloud.get', { address: quarid, key: setting.key });

  await world.service.call('gateway.fault', { kind: 'delay', match: PUT, ms: 300 });
  const values = ['secret-1', 'secret-2', 'secret-3'];
  for (const value of values) await ann.ok('uploadPrivateSetting', { ...setting, value });
  await ann.ok('uploadPrivateSetting', { quarid, key: 'last', value: '.' });
  await waitUntil(() => world.service.call('cloud.get', { address: quarid, key: 'last' }));
  assert.equal(await inCloud(), 'secret-3');

  const fresh = await world.secondDevice(ann);
  await fresh.register();
  const read = (user) => user.cmd('getPrivateSetting', setting);
  assert.deepEqual(await read(fresh), { code: 0, desc: 'secret-3' });
  assert.deepEqual(await read(fresh), { code: 0, desc: 'secret-3' });
  const lookups = { ...GET, json: { query: { userKey: setting.key } } };
  assert.equal((await world.service.call('gateway.frames', lookups)).length, 1);

  // While the deletion waits behind another change, a read must not bring the value back.
  await world.service.call('gateway.fault', { kind: 'hold', match: PUT });
  await ann.ok('uploadPrivateSetting', { quarid, key: 'last', value: 'held' });
  await waitUntil(
    async () => (await world.service.call('cloud.get', { address: quarid, key: 'last' })) === 'held',
  );
  await ann.ok('deletePrivateSetting', setting);
  assert.deepEqual(await read(ann), { code: 10019, desc: '' });
  await world.service.call('gateway.release');
  await world.service.call('gateway.frames.wait', DELETE);
  assert.equal(await inCloud(), null);
  assert.equal((await ann.cmd('deletePrivateSetting', setting)).code, 10013);

  await Promise.all([ann.stop(), fresh.stop()]);
  for (const user of [ann, fresh]) assert.doesNotMatch(user.logs() + user.output(), /secret-/);
});

test('the vCard commands write what an independent parser reads', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised();
  const properties = { N: { m_value: '李四' }, EMAIL: [{ m_value: 'a@x' }, { m_value: 'b@x' }] };
  const { content } = (await ann.ok('vcardCreateFromJson', { vcard: properties })).vcard;
  const expected = { version: ['3.0'], n: ['李四'], email: ['a@x', 'b@x'] };
  assert.deepEqual(readVCard(content), expected);

  const saveFilePath = path.join(ann.folder, 'card.vcf');
  await ann.ok('vcardCreateFromVcf', { saveFilePath, vcfContent: content });
  assert.deepEqual(readVCard(fs.readFileSync(saveFilePath)), expected);
  const { vcard } = await ann.ok('vcardParse', { vcardContent: content });
  const pipe = path.join(ann.folder, 'pipe');
  execFileSync('mkfifo', [pipe]);
  assert.deepEqual([vcard.N.m_value, vcard.EMAIL[1].m_value, vcard.TEL], ['李四', 'b@x', null]);

  for (const [command, params, code, desc] of [
    ['vcardParse', { vcardContent: 'one line' }, 0, ''],
    ['vcardCreateFromVcf', { vcfContent: content }, -1, 'create vcard failed.'],
    ['vcardCreateFromVcf', { saveFilePath: pipe, vcfContent: content }, -1, 'create vcard failed.'],
    ['vcardCreateFromJson', { vcard: { TEL: {}, ADR: '' } }, -1, 'ADR field not array'],
  ]) {
    assert.deepEqual(await ann.cmd(command, params), { code, desc });
  }
});

test('a list of large own cards is cut, and says so', async (t) => {
  const MIB = 2 ** 20;
  const [ann] = await (await World.start(t)).loggedIn(quarid);
  // A list shows 64 KiB of each text, so it takes many large cards to fill it.
  const large = `replace(hex(zeroblob(${32 * 1024})), '0', 'x')`;
  ann.query(`with recursive n(i) as (select 1 union all select i + 1 from n where i < ${CARDS})
    insert into BizCard (quarid, name, title, org, content, editable, isDefault, isOrg)
    select '${quarid}', ${large}, ${large}, ${large}, ${large}, 1, 0, 0 from n`);
  const lists = await ann.run(
    (host, params) =>
      ['getMyCards', 'getMyCardsFromLocal'].map((name) => {
        const text = host.command(name, params);
        const { code, truncated, cardList } = JSON.parse(text);
        return { name, code, truncated, bytes: text.length, count: cardList.length };
      }),
    { quarid },
  );
  for (const { name, code, truncated, bytes, count } of lists) {
    assert.deepEqual([name, code, truncated], [name, 0, true]);
    assert.ok(bytes < 32 * MIB + 2 * 10 * MIB, `${name}: ${bytes} bytes`);
    // Room for about 128 cards of 256 KiB.
    assert.ok(count >= 100 && count < CARDS, `${name}: ${count}`);
  }
});
