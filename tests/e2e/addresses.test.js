'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { Group } = require('./support/groups');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const [ANN, BOB] = ['ann@one.test', 'bob@two.test'];

const md5sum = (input) => execFileSync('md5sum', { input }).toString().slice(0, 32).toUpperCase();

test('the status of an address is read and set under a signature', async (t) => {
  const world = await World.start(t);
  const secret = '0f8fad5b-d9cb-469f-a165-70867728950e';
  await world.service.call('status.secret', { secret });
  const ann = await world.initialised(ANN, { env: { LVRX_STATUS_APP_SECRET: secret } });
  await ann.register();
  await ann.login();

  const quarid = 'Ann@One.test';
  await ann.ok('updateQuaridStatus', { quarid, status: -2 });
  assert.deepEqual(await ann.cmd('getQuaridStatus', { quarid }), { code: 0, desc: '', status: -2 });
  const bodyOf = async (path) => (await world.service.call('http.requests', { path }))[0].json;
  const common = { appId: '1001', quarid: ANN };
  assert.deepEqual(await bodyOf('/updateQuridStatus'), {
    ...common,
    searchStatus: -2,
    dataSign: md5sum(`${ANN}-2${secret}`),
  });
  assert.deepEqual(await bodyOf('/quaridStatus'), {
    ...common,
    domain: 'one.test',
    dataSign: md5sum(ANN + secret),
  });

  for (const [body, expected] of [
    ['{"code": 5, "message": "no"}', [5, -1]],
    ['{"error": "bad gateway"}', [4, 0]],
    ['[]', [4, 0]],
    ['<html>', [4, 0]],
  ]) {
    const match = { path: '/quaridStatus' };
    await world.service.call('http.fault', { kind: 'answer', match, body });
    const { code, status } = await ann.cmd('getQuaridStatus', { quarid });
    assert.deepEqual([code, status], expected, body);
  }
  await ann.stop();
  assert.ok(!ann.logs().includes(secret));
});

test('the small commands answer in the shapes that the app reads', async (t) => {
  const world = await World.start(t);
  await world.service.call('domains.add', { domain: 'one.test', friendlyDomain: 'x,two.test' });
  const [ann] = await world.loggedIn(ANN);
  await ann.ok('createContact', { myQuarid: ANN, quarid: BOB, type: 4, src: 2, name: 'Bob' });
  const ok = { code: 0, desc: '' };
  const relations = { otherAccount: BOB, myQuarid: [ANN, 7] };

  for (const [command, params, expected] of [
    ['getContactList', { quarid: ANN }, null],
    ['queryContacts', { quarid: ANN }, null],
    ['getSourceContactList', { quarid: ANN }, null],
    ['getSourceContactListFromServer', { quarid: ANN }, { code: -1, desc: 'can not found org tcard' }],
    ['getMyCardsFromServer', {}, null],
    ['getMyCards', {}, { code: -1, desc: 'quarid is empty' }],
    ['getLocalOrgDomainList', {}, ok],
    ['isFriendlyDomain', { quarid: ANN, frindQuarid: BOB }, { result: true }],
    ['isActivatedQurid', { quarid: BOB }, { result: false }],
    ['checkActivationStatus', { quarid: ANN }, { ...ok, status: 1 }],
    ['updateContactStatus', { myQuarid: ANN }, { code: 10020, desc: 'can not find contact' }],
    ['isInContact', { myQuarid: ANN }, { code: 10016, desc: 'not find contact', isInContact: 0 }],
    ['isInGroup', { quarid: ANN, groupQuarid: 'g.x@one.test' }, { ...ok, isInGroup: 0 }],
    ['updateSessionStatus', { sessionId: ann.sessionWith('nobody'), status: 1 }, ok],
    ['getAccountRelations', { ...relations, type: 0 }, { relevant: [ANN], irrelevant: [''] }],
    ['getAccountRelations', { ...relations, type: 1 }, { relevant: null, irrelevant: [ANN, ''] }],
    ['getAccountRelations', { ...relations, type: -1 }, null],
    ['TestDataAction', '{"a":1}', { ...ok, jsonData: '{"a":1}' }],
  ]) {
    assert.deepEqual(await ann.cmd(command, params), expected, command);
  }

  assert.equal((await ann.cmd('queryContacts', { quarid: ANN, type: 4 })).contactList[0].name, 'Bob');
  for (const command of ['getDomainList', 'getLocalPublicDomainList']) {
    assert.equal((await ann.cmd(command, '')).domainList[0].domain, 'one.test');
  }
  const unknown = await ann.cmd('getQuridDetailFromServer', { quarid: BOB });
  assert.deepEqual([unknown.code, unknown.accout_type, unknown.type], [10004, 'invalid', 5]);
  const { space } = await ann.ok('getQuaridSpace', { quarid: ANN, type: 3 });
  assert.deepEqual(JSON.parse(space), { quarid: ANN, type: '3', total: 2 ** 30 });

  const group = await Group.create(world, 'd', ann);
  const membership = await group.ok(ann, 'isInGroup');
  assert.deepEqual([membership.isInGroup, membership.group.groupName], [1, 'Team']);
  const asGroup = { otherAccount: group.address, myQuarid: [ANN], type: 1 };
  assert.deepEqual((await ann.cmd('getAccountRelations', asGroup)).relevant, [ANN]);
});

test('an own address counts in any spelling, and no command makes files for a stranger', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn(ANN, 'bob@one.test');
  const msgId = await say(ann, bob, 'findable words');
  await bob.waitForEvent('onRecvMsg', { msgId });
  await Group.create(world, 'd', ann);
  const search = { quarid: ANN, searchTxt: 'findable' };
  await waitUntil(async () => (await ann.cmd('searchMsg', search)).messages, 'the index');
  const files = () => fs.readdirSync(ann.sdkDir).sort();
  const before = files();

  // Avatar addresses carry a fresh signature each time.
  const shown = (answer) => JSON.stringify(answer).replace(/signature=[^&"]*/g, '');
  const commands = (own) => [
    ['searchMsg', { ...search, quarid: own }],
    ['getSessionList', { quarid: own }],
    ['getGroupListFromLocal', { quarids: [own] }],
    ['getContactList', { quarid: own }],
    ['getTotalUnreadCount', { quarid: own }],
  ];
  const canonical = commands(ANN);
  for (const [i, [command, params]] of commands(' Ann@One.TEST ').entries()) {
    const expected = await ann.cmd(...canonical[i]);
    assert.equal(expected.code ?? 0, 0, command);
    assert.equal(shown(await ann.cmd(command, params)), shown(expected), command);
  }
  for (const [command, params] of commands('zed@one.test')) await ann.cmd(command, params);
  assert.deepEqual(files(), before);

  // A message written from the account in another spelling is sent from it, in its one session.
  const sent = await say(ann, bob, 'from a spelling', { from: ' Ann@One.TEST ' });
  assert.equal((await bob.waitForEvent('onRecvMsg', { msgId: sent })).from, ANN);
  const { sessionList } = await ann.ok('getSessionList', { quarid: ANN });
  const withBob = sessionList.map(({ sessionId }) => sessionId).filter((id) => id.includes('bob'));
  assert.deepEqual(withBob, [ann.sessionWith(bob)]);
});
