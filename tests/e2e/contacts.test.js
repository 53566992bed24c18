'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { vCard } = require('./support/vcards');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const [ANN, BOB, CAT] = ['ann@one.test', 'bob@one.test', 'cat@one.test'];
const [CREATE, UPDATE] = [1, 2].map((command) => ({ space: 5, command }));
const [CONFIRMED, BLACKLISTED, DELETED] = [0x1, 0x8, 0x1000];

const person = (quarid, name, more) => ({
  myQuarid: ANN,
  quarid,
  name,
  type: 1,
  status: CONFIRMED,
  ...more,
});

async function contactsOf(user) {
  const answer = await user.cmd('getContactList', { quarid: ANN });
  return Object.fromEntries((answer?.contactList ?? []).map((each) => [each.quarid, each]));
}

async function versionOf(user) {
  return (await user.cmd('getMyQuridList')).quaridList[0].contactVersion;
}

test('changes of the contact list reach other devices by event and by sync', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(ANN, BOB);
  const online = await world.secondDevice(ann);
  const offline = await world.secondDevice(ann);
  await Promise.all([online.register(), offline.register()]);
  await online.login();
  const sessionId = ann.sessionWith(BOB);

  await ann.ok('createContact', person(BOB, '张三'));
  await ann.ok('createContact', person(CAT, 'Cat'));
  await ann.waitForEvent('onContactChanged', { sessionId });
  await online.waitForEvent('onAddContact', { sessionId });
  await online.waitForEvent('onAddContact', { sessionId: ann.sessionWith(CAT) });
  const { pubKey, namePinyin } = (await contactsOf(ann))[BOB];
  assert.ok(pubKey, 'a missing key is looked up');
  assert.equal(namePinyin, 'zhang san');
  assert.equal((await contactsOf(online))[BOB].name, '张三');

  // Only a sync brings the key; the events that follow must not take it away.
  await waitUntil(async () => (await versionOf(online)) === 2);
  online.query('update UserQuarid set contactVersion = 0', 'quarid.db');
  await online.ok('getContactListFromServer', { quarid: ANN });
  const edit = { cardContent: vCard('Robert'), updateFromContent: 1, ext: 'from school' };
  await ann.ok('updateContact', person(BOB, 'ignored', edit));
  await online.waitForEvent('onContactChanged', { sessionId });
  const status = CONFIRMED | BLACKLISTED;
  await ann.ok('updateContactStatus', { myQuarid: ANN, quarid: BOB, status });
  await online.waitForEvent('onContactChanged', { sessionId });
  await world.service.call('contacts.delete', { address: ANN, peers: [CAT] });
  await offline.login();

  for (const device of [ann, online, offline]) {
    await waitUntil(async () => (await versionOf(device)) === 5);
    const { [BOB]: bob, ...others } = await contactsOf(device);
    const expected = { name: 'Robert', ext: 'from school', status, pubKey };
    assert.deepEqual({ ...bob, ...expected }, bob);
    assert.deepEqual(others, {});
  }

  await ann.ok('updateContactStatus', { myQuarid: ANN, quarid: BOB, status: CONFIRMED });
  const sent = await world.service.call('gateway.frames', { sender: ANN });
  const changes = sent.filter(({ json }) => json?.body?.to === BOB || json?.body?.remark);
  assert.deepEqual(
    changes.map(({ command }) => command).filter((command) => [2, 0x1000, 0x1001].includes(command)),
    [2, 0x1000, 2, 0x1001, 2],
  );

  // The card that was edited on a device outlasts the server's on that device alone.
  const relation = { oppositeQuarid: BOB, oppositeVcard: vCard('Bobby') };
  await world.service.call('contacts.put', { address: ANN, relation });
  await ann.ok('getContactListFromServer', { quarid: ANN });
  assert.equal((await contactsOf(ann))[BOB].name, 'Robert');
  await offline.waitForEvent('onContactChanged', { sessionId });
  await offline.ok('getContactListFromServer', { quarid: ANN });
  assert.equal((await contactsOf(offline))[BOB].name, 'Bobby');
});

test("a contact's session follows its name, and keeps its status bits in it", async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(ANN, BOB);
  await say(ann, BOB, 'hi');
  const cardContent = vCard('Robert');
  await ann.ok('forceUpdateContactCard', { myQuarid: ANN, toQuarid: BOB, cardContent });
  const sessionId = ann.sessionWith(BOB);
  await ann.ok('updateSessionStatus', { sessionId, status: CONFIRMED | BLACKLISTED });
  await ann.ok('updateSessionStatus', { sessionId });

  const status = CONFIRMED | BLACKLISTED;
  assert.deepEqual(ann.query('select title, status from Session'), [{ title: 'Robert', status }]);
  assert.equal((await contactsOf(ann))[BOB].status, status);
});

test('a change that fails anywhere says so and leaves rows and version alone', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(ANN);
  const answer = (match, payload) =>
    world.service.call('gateway.fault', { kind: 'answer', match, payload });
  await ann.ok('createContact', person(BOB, 'Bob'));
  const before = await contactsOf(ann);

  const create = () => ann.cmd('createContact', person(CAT, 'Cat'));
  const update = () => ann.cmd('updateContact', person(BOB, 'Bo', { status: BLACKLISTED }));
  for (const [run, match, payload, code] of [
    [create, CREATE, { message: 'no code' }, 400],
    [create, CREATE, { code: 500 }, 500],
    [create, CREATE, 'not JSON', 4],
    [create, CREATE, { code: 200, data: { version: 'x' } }, -1],
    [update, { space: 1, command: 0x1000 }, { code: 403 }, 403],
    [update, UPDATE, { code: 399 }, 399],
    [update, UPDATE, { code: 200, status: {}, data: { version: 9 } }, -1],
  ]) {
    await answer(match, payload);
    assert.equal((await run()).code, code, JSON.stringify(payload));
  }
  assert.equal((await ann.cmd('updateContact', person(CAT, 'Cat'))).code, 10020);

  ann.query("create trigger full before insert on Contact begin select raise(abort, 'full'); end");
  const onDevice = () => ann.cmd('createContact', person(CAT, 'Cat', { src: 2 }));
  for (const run of [create, update, onDevice]) {
    assert.deepEqual(await run(), { code: -1, desc: 'local db error' });
  }
  assert.deepEqual(await contactsOf(ann), before);
  assert.equal(await versionOf(ann), 1);

  // The gateway took two of these changes, and the next sync brings them.
  ann.query('drop trigger full');
  await ann.ok('getContactListFromServer', { quarid: ANN });
  const repaired = await contactsOf(ann);
  assert.deepEqual([repaired[BOB].status, repaired[CAT].name], [BLACKLISTED, 'Cat']);

  // A relation that exists already is no failure, and the gateway may answer an update by deleting.
  assert.equal((await create()).code, 0);
  assert.equal(await versionOf(ann), 3);
  await answer(UPDATE, { code: 200, status: DELETED, data: { version: 4 } });
  assert.equal((await update()).code, 0);
  assert.deepEqual(Object.keys(await contactsOf(ann)), [CAT]);
});

test('events that are malformed or name another account change nothing', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(ANN);
  await ann.ok('createContact', person(BOB, 'Bob'));

  for (const payload of [
    { eventType: 53, to: 'eve@one.test', from: 'spy@one.test', updateTimeStp: 7 },
    { eventType: 53, from: 'odd@one.test', status: 'x', updateTimeStp: 7 },
    { eventType: 54, updateTimeStp: 7 },
    { eventType: 55, deleteList: [BOB, {}], updateTimeStp: 7 },
    { eventType: 53, to: ANN.toUpperCase(), from: CAT },
  ]) {
    await world.service.call('gateway.push', { address: ANN, payload });
  }
  await ann.waitForEvent('onAddContact', { sessionId: ann.sessionWith(CAT) });
  assert.deepEqual(Object.keys(await contactsOf(ann)).sort(), [BOB, CAT]);
  assert.equal(await versionOf(ann), 1);
  assert.doesNotMatch(fs.readdirSync(ann.sdkDir).join(), /eve@/);
});

test('mail groups are listed at once and follow the service in the background', async (t) => {
  const world = await World.start(t);
  const change = (args) => world.service.call('mailgroups.change', { address: ANN, ...args });
  const [all, dev] = ['f.all@one.test', 'f.dev@one.test'];
  await change({ put: [{ quarid: all, name: 'All' }, { quarid: dev, name: 'Dev', url: 'u' }] });
  const [ann] = await world.loggedIn(ANN);
  const names = (groups) => groups.map(({ name }) => name).sort();
  async function beforeAndAfterSync() {
    const { contactList } = await ann.cmd('getMailAddrGroup', { quarids: [ANN] });
    return [contactList, (await ann.waitForEvent('onAddrGroupUpdated')).contactsList].map(names);
  }
  const answer = (data) =>
    world.service.call('gateway.fault', {
      kind: 'answer',
      match: { space: 161 },
      payload: { code: 200, data: { version: 9, deleteAll: true, ...data } },
    });

  await change({ put: [{ quarid: dev, name: 'Developers' }], remove: [all] });
  await answer({ add: [{ quarid: all, type: 'x' }] });
  assert.deepEqual(await beforeAndAfterSync(), [['All', 'Dev'], ['All', 'Dev']]);
  assert.deepEqual(await beforeAndAfterSync(), [['All', 'Dev'], ['Developers']]);
  await answer({ add: [{ quarid: all, name: 'Everybody', type: 5 }] });
  assert.deepEqual(await beforeAndAfterSync(), [['Developers'], ['Everybody']]);
});

test('a contact list of large cards is cut, and says so', async (t) => {
  const MIB = 2 ** 20;
  const [ann] = await (await World.start(t)).loggedIn(ANN);
  // A list shows 64 KiB of each text, so it takes many contacts with large cards to fill it.
  const [PEERS, large] = [100, `replace(hex(zeroblob(${32 * 1024})), '0', 'x')`];
  ann.query(`with recursive n(i) as (select 1 union all select i + 1 from n where i < ${PEERS})
    insert into Contact (quarid, myQuarid, type, status, src, cardContent, latestCardContent, ext,
                         name, namePinyin, title, org)
    select 'p' || i || '@one.test', '${ANN}', 1, ${CONFIRMED}, 0, ${large}, ${large}, ${large},
           ${large}, ${large}, ${large}, ${large} from n`);
  const lists = await ann.run((host, quarid) => {
    const answers = [
      host.command('getContactList', { quarid }),
      host.command('queryContacts', { quarid, type: 1 }),
    ];
    return answers.map((text) => {
      const { truncated, contactList } = JSON.parse(text);
      return { truncated, bytes: text.length, count: contactList.length };
    });
  }, ANN);
  for (const { truncated, bytes, count } of lists) {
    assert.equal(truncated, true);
    assert.ok(bytes < 32 * MIB + 2 * 10 * MIB, `${bytes} bytes`);
    assert.ok(count >= 1 && count < PEERS, `${count} contacts`);
  }
});
