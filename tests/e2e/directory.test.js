'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { vCard } = require('./support/vcards');
const { World } = require('./support/world');

const domain = 'corp.test';
const quarid = `ann@${domain}`;
const [DIRECTORY, CARD] = [3, 4].map((command) => ({ space: 8, command }));

// Neither in the order of their names nor of their members' addresses. The last has no place.
const DEPARTMENTS = ['Sales', 'Board', 'Workshop', 'Archive'];

const member = (number, more) => ({
  quarid: `m${number}@${domain}`,
  name: `Member ${number}`,
  department: DEPARTMENTS[number % DEPARTMENTS.length],
  userOrder: 20_000 - number,
  ...more,
});

async function startOrganisation(t, size) {
  const world = await World.start(t);
  const change = (list, args) => world.service.call(`organisation.${list}`, { domain, ...args });
  await change('create');
  const members = Array.from({ length: size }, (_, number) => member(number));
  await change('members', { put: members });
  const put = DEPARTMENTS.map((name, i) => ({ deptId: name, department: name, deptOrder: (i + 1) % 4 }));
  await change('departments', { put });
  const [ann] = await world.loggedIn(quarid);
  return { world, ann, change, members };
}

const listed = async (user) => (await user.cmd('getSourceContactList', { quarid })).contactList;
const sync = (user) => user.cmd('getSourceContactListFromServer', { quarid });

test('a directory of 10,000 lists in department order and takes deltas', async (t) => {
  const { ann, change, members } = await startOrganisation(t, 10_000);
  const addressesIn = (order, list) =>
    order.flatMap((name) => list.filter((m) => m.department === name).map((m) => m.quarid).reverse());
  const addresses = async () => (await listed(ann)).map((each) => each.quarid);
  assert.deepEqual(await addresses(), addressesIn(DEPARTMENTS, members));

  const moved = member(1, { department: 'Sales' });
  const joined = member(10_000);
  await change('members', { put: [moved, joined], remove: [members[0].quarid] });
  await change('departments', { remove: ['Sales'] });
  await ann.ok('syncQuaridInfo', { quarid });
  assert.deepEqual(
    await addresses(),
    addressesIn(['Board', 'Workshop', 'Archive', 'Sales'], [moved, ...members.slice(2), joined]),
  );

  // Every sync fetches the organisation's card, and there stays one, which each member refers to.
  const [{ cardId }, ...more] = ann.query('select cardId from BizCard where isOrg');
  assert.deepEqual(more, []);
  assert.deepEqual(ann.query('select distinct myCardId from Contact'), [{ myCardId: cardId }]);
});

test('a directory sync is all or nothing, and keeps what the user has changed', async (t) => {
  const { world, ann, change, members } = await startOrganisation(t, 3);
  const [gone, edited] = members.map((each) => each.quarid);
  const contact = { myQuarid: quarid, quarid: edited };
  const cardContent = vCard('Eddie', 'ORG:Board');
  await ann.ok('updateContact', { ...contact, status: 3, cardContent, updateFromContent: 1 });
  const rows = () => ann.query('select * from Contact order by quarid');
  const before = rows();
  assert.equal(before[1].userOrder, members[1].userOrder, 'an edit keeps the place in the order');

  const answer = (match, payload) =>
    world.service.call('gateway.fault', { kind: 'answer', match, payload });
  for (const [lists, code] of [
    [{ update: {} }, 4],
    [{ update: [{ quarid: 'x@corp.test', userOrder: 'first' }] }, -1],
  ]) {
    const cipherContacts = { delete: [gone], add: [], ...lists };
    await answer(DIRECTORY, { code: 200, data: { version: 99, clearOldVer: true, cipherContacts } });
    assert.equal((await sync(ann)).code, code);
  }

  // The last row that the sync writes fails.
  await change('members', { put: [member(3), member(4), member(1)], remove: [gone] });
  ann.query(`create trigger full before insert on Contact when new.quarid = '${edited}'
             begin select raise(abort, 'full'); end`);
  assert.deepEqual(await sync(ann), { code: -1, desc: 'save org contact db failure' });
  assert.deepEqual(rows(), before);

  // The stored card stands in when the organisation's cannot be fetched.
  ann.query('drop trigger full');
  await answer(CARD, { code: 200, data: {} });
  assert.deepEqual(await sync(ann), { code: 0, desc: '' });
  assert.deepEqual(
    (await listed(ann)).map(({ name, status }) => [name, status]),
    [['Member 4', 1], ['Eddie', 3], ['Member 2', 1], ['Member 3', 1]],
  );

  // A colleague is no relation at the gateway.
  await ann.ok('createContact', { myQuarid: quarid, quarid: 'new@corp.test', type: 1, status: 1 });
  assert.deepEqual(await world.service.call('gateway.frames', { space: 5, command: 1 }), []);
  const found = await ann.ok('isInContact', { myQuarid: quarid, quarid: 'new@corp.test' });
  assert.deepEqual([found.isInContact, found.contact.src], [1, 1]);
});
