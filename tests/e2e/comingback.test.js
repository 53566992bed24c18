'use strict';
// Leaving a group and coming back, and naming a contact after chatting, as every device of the
// account sees it: each device is compared with the drive's own record after each step.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { announcedIds } = require('./support/announced');
const { say } = require('./support/chat');
const { Group } = require('./support/groups');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

/** What a device shows of the group: listed, its contact, its session. */
async function groupSeen(device, group) {
  const { groupList = [] } = await device.cmd('getGroupListFromLocal', { quarids: [device.address] });
  const contact = device.query(
    `select status from Contact where quarid = '${group.address}' and (status & 4096) = 0`,
  );
  const [session] = group.rows(device, 'Session');
  return {
    listed: groupList.some(({ groupQuarid }) => groupQuarid === group.address),
    contact: contact.length === 1,
    session: Boolean(session) && (session.status & 4096) === 0,
  };
}

/** Waits until each device's `read` gives the record, and fails with what it last gave. */
async function expectAll(devices, read, record, step) {
  for (const device of devices) {
    let seen;
    const agrees = async () => JSON.stringify((seen = await read(device))) === JSON.stringify(record);
    await waitUntil(agrees).catch(() => assert.deepEqual(seen, record, `${step}: ${device.folder}`));
  }
}

function expectGroup(devices, group, inIt, step) {
  const record = { listed: inIt, contact: inIt, session: inIt };
  return expectAll(devices, (device) => groupSeen(device, group), record, step);
}

/** Cat's group of this kind, with Ann of the other domain in it on a phone and a laptop. */
async function annInGroupOfCat(t, kind) {
  const world = await World.start(t);
  await world.service.call('groups.open', { domain: 'two.test' });
  const [cat, ann] = await world.loggedIn('cat@one.test', 'ann@two.test');
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  const group = await Group.create(world, kind, cat);
  await group.admit(ann);
  await expectGroup([ann, laptop], group, true, 'joined');
  return { world, cat, ann, laptop, group };
}

for (const kind of ['c', 'd', 'n']) {
  test(`a ${kind}-group left and rejoined is whole on every device`, async (t) => {
    const { world, ann, laptop, group } = await annInGroupOfCat(t, kind);
    await group.ok(ann, 'leaveGroup');
    await expectGroup([ann, laptop], group, false, 'left');
    await group.admit(ann);
    await expectGroup([ann, laptop], group, true, 'rejoined');

    await laptop.restart();
    await laptop.login();
    await expectGroup([ann, laptop], group, true, 'laptop restarted');
    await ann.restart();
    await ann.login();
    const later = await world.secondDevice(ann);
    await later.login();
    await expectGroup([ann, laptop, later], group, true, 'restarted, and a later device');
  });
}

test('a contact named after chatting has that name on every device', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@two.test');
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  await bob.waitForEvent('onRecvMsg', { msgId: await say(ann, bob, 'hi bob, it is ann') });
  const nameOf = (device) =>
    device.query(`select name from Contact where quarid = '${bob.address}'`)[0]?.name;
  const record = { name: await waitUntil(() => nameOf(ann)) };
  const expectName = (devices, step) =>
    expectAll(devices, (device) => ({ name: nameOf(device) }), record, step);
  await expectName([ann, laptop], 'chatted');

  const contact = { myQuarid: ann.address, quarid: bob.address, type: 1, status: 1 };
  await ann.ok('createContact', { ...contact, name: 'Bobby' });
  record.name = 'Bobby';
  await expectName([ann, laptop], 'named');
  const later = await world.secondDevice(ann);
  await later.login();
  await laptop.restart();
  await laptop.login();
  await expectName([ann, laptop, later], 'restarted, and a later device');
});

const [MUTED, ARCHIVED, TEXT_BODY] = [0x4, 0x40, 1];
const UPDATE = 2; // Of a relation.

for (const kind of ['c', 'd', 'n']) {
  test(`a muted and archived ${kind}-group keeps both over a rejoin on every device`, async (t) => {
    const { world, cat, ann, laptop, group } = await annInGroupOfCat(t, kind);
    await group.say(cat, 'something to list the session by');
    const sessionId = ann.sessionWith(group);
    const record = { [MUTED]: false, [ARCHIVED]: false };
    const settingsOf = async (device) => {
      const { status = 0 } = await device.cmd('getSession', { sessionId });
      return { [MUTED]: (status & MUTED) !== 0, [ARCHIVED]: (status & ARCHIVED) !== 0 };
    };
    const expectSettings = (devices, step) => expectAll(devices, settingsOf, record, step);

    await ann.ok('setSessionDisturbStatus', { sessionId, isDisturb: 1 });
    await ann.ok('setSessionArchiveStatus', { sessionId, isArchive: 1 });
    Object.assign(record, { [MUTED]: true, [ARCHIVED]: true });
    await ann.restart();
    await ann.login();
    await expectSettings([ann], 'set, and restarted');

    const before = (await relationFrames(world, group)).length;
    await group.ok(ann, 'leaveGroup');
    await expectGroup([ann, laptop], group, false, 'left');
    await group.admit(ann);
    await expectGroup([ann, laptop], group, true, 'rejoined');
    await expectSettings([ann, laptop], 'rejoined');
    // A D- or N-group's relation keeps the mute too. Only the device whose create made it anew
    // writes the mute into it: a write from every device could undo a later unmute on another.
    const writers = new Set(
      (await relationFrames(world, group))
        .slice(before)
        .filter(({ command, status }) => command === UPDATE && status & MUTED)
        .map(({ connection }) => connection),
    );
    assert.equal(writers.size, kind === 'c' ? 0 : 1, 'devices that wrote the mute');

    await laptop.restart();
    await laptop.login();
    const later = await world.secondDevice(ann);
    await later.login();
    await expectGroup([later], group, true, 'a later device');
    await expectSettings([ann, laptop, later], 'restarted, and a later device');
  });
}

for (const kind of ['c', 'n']) {
  test(`the history of a ${kind}-group holds only what was sent while the member was in it`, async (t) => {
    const world = await World.start(t);
    const [cat, ann] = await world.loggedIn('cat@one.test', 'ann@one.test');
    const group = await Group.create(world, kind, cat);
    await group.admit(ann);
    const record = [];
    const told = async (text, heard) => {
      const { msgId } = await group.say(cat, text);
      if (heard) {
        // Just after a join, the fetch of the history may bring the text before its push.
        await waitUntil(() => announcedIds(ann).includes(msgId), `${text} announced`);
        record.push(text);
      }
    };
    await told('before', true);
    await group.ok(ann, 'leaveGroup');
    await told('while away', false);
    await group.admit(ann);
    await told('after', true);

    const later = await world.secondDevice(ann);
    await later.login();
    await expectGroup([later], group, true, 'a later device');
    const textsOf = async (device) =>
      (await group.history(device))
        .filter(({ bodyType }) => bodyType === TEXT_BODY)
        .map(({ content }) => JSON.parse(content).text);
    await expectAll([ann, later], textsOf, record, 'rejoined, and a later device');
  });
}

/** What the account has sent to the server of the group's relation: each create or update. */
const relationFrames = async (world, group) =>
  (await world.service.call('gateway.frames', { space: 5 }))
    .filter(({ json }) => json?.body?.oppositeQuarid === group.address)
    .map(({ command, connection, json: { body } }) => ({
      command,
      connection,
      status: body.status,
      deleted: (body.status & 4096) !== 0,
    }));

const goings = {
  leave: ({ ann, group }) => group.ok(ann, 'leaveGroup'),
  removal: ({ cat, ann, group }) =>
    group.ok(cat, 'removeGroupMembers', { groupMembers: [{ quarid: ann.address, memberName: 'Ann' }] }),
};

for (const [going, goes] of Object.entries(goings)) for (const kind of ['c', 'd', 'n']) {
  test(`a device that logs in after a rejoin of a ${kind}-group does not replay the old ${going}`, async (t) => {
    const drive = await annInGroupOfCat(t, kind);
    const { world, ann, laptop, group } = drive;
    await goes(drive);
    await expectGroup([ann, laptop], group, false, 'gone');
    await group.admit(ann);
    await expectGroup([ann, laptop], group, true, 'rejoined');
    const sent = (await relationFrames(world, group)).length;

    const later = await world.secondDevice(ann);
    await later.login();
    await expectGroup([ann, laptop, later], group, true, 'a later device');
    const since = (await relationFrames(world, group)).slice(sent);
    assert.deepEqual(since.filter(({ deleted }) => deleted), [], 'the relation was marked deleted');
  });
}

/** Everything that a device keeps of the group: listed, stored rows, and every count of it. */
async function keptOf(device, group) {
  const sessionId = device.sessionWith(group);
  const { sessionList = [] } = await device.cmd('getSessionList', { quarid: device.address });
  const listed = sessionList.find((session) => session.sessionId === sessionId);
  const shards = Array.from(
    { length: 10 },
    (_, shard) => `select 1 from Message${shard} where sessionId = '${sessionId}'`,
  );
  const [{ stored }] = device.query(`select count(*) stored from (${shards.join(' union all ')})`);
  return {
    session: group.rows(device, 'Session').length === 1,
    stored: stored > 0,
    listedUnread: listed?.unreadCount ?? 0,
    unread: (await device.cmd('getUnreadCount', { sessionId })).unreadCount ?? 0,
    sessionUnread: (await device.cmd('getSessionUnreadCount', { sessionId })).unReadCount,
  };
}

test('a device that logs in for the first time keeps only the groups that the account is in', async (t) => {
  const world = await World.start(t);
  await world.service.call('groups.open', { domain: 'two.test' });
  const [cat, ann] = await world.loggedIn('cat@one.test', 'ann@two.test');
  const groups = {
    stays: await Group.create(world, 'c', cat, { id: 'stays' }),
    leftD: await Group.create(world, 'd', cat, { id: 'leftd' }),
    leftC: await Group.create(world, 'c', cat, { id: 'leftc' }),
    backN: await Group.create(world, 'n', cat, { id: 'backn' }),
  };
  const record = {};
  const sent = Object.fromEntries(Object.keys(groups).map((name) => [name, []]));
  const told = async (name, text) => {
    const { msgId } = await groups[name].say(cat, text);
    await waitUntil(() => announcedIds(ann).includes(msgId), `${name}: ${text} announced`);
    record[name].listedUnread += 1;
    sent[name].push(msgId);
  };
  for (const [name, group] of Object.entries(groups)) {
    await group.admit(ann);
    record[name] = { session: true, stored: true, listedUnread: 0 };
    await told(name, 'before');
    await told(name, 'before, again');
  }
  for (const name of ['leftD', 'leftC', 'backN']) {
    await groups[name].ok(ann, 'leaveGroup');
    await expectGroup([ann], groups[name], false, `${name} left`);
    record[name] = { session: false, stored: false, listedUnread: 0 };
  }
  sent.leftD.push((await groups.leftD.say(cat, 'after the leave')).msgId);
  await groups.backN.admit(ann);
  await expectGroup([ann], groups.backN, true, 'backN rejoined');
  record.backN = { session: true, stored: true, listedUnread: 0 };
  await told('backN', 'after the rejoin');
  await told('stays', 'later');

  const later = await world.secondDevice(ann);
  await later.login();
  for (const [name, group] of Object.entries(groups)) {
    const { listedUnread } = record[name];
    const counts = { unread: listedUnread, sessionUnread: listedUnread };
    const expected = { ...record[name], ...counts };
    await expectAll([ann, later], (device) => keptOf(device, group), expected, name);
  }
  // A group that the account left is forgotten on the new device before it is heard of: none of
  // its texts is announced there, not even as history. Events come in order, so one text heard
  // after the login has every earlier announcement in.
  await told('stays', 'last');
  await waitUntil(() => announcedIds(later).includes(sent.stays.at(-1)), 'the last text heard');
  const heard = new Set(announcedIds(later));
  for (const name of ['leftD', 'leftC']) {
    assert.deepEqual(sent[name].filter((msgId) => heard.has(msgId)), [], `${name} announced`);
  }
});

// The pull of a device that logs in for the first time brings the D-group's texts from before the
// leave, the leave, the rejoin and the texts after it, in that order. A member list that cannot be
// had says nothing of the membership: the texts of the group that the account is in are kept. With
// its card and member list failing, the group is not stored yet when the pull brings its texts.
const memberListFaults = {
  answered: [],
  failing: [{ kind: 'answer', code: 500, types: ['A007', 'A008'] }],
};
// By the variant above, each run after the one before it.
const memberListsAsked = {};
for (const [members, faults] of Object.entries(memberListFaults)) {
  test(`a new device hears each text of a D-group rejoined once, the member list ${members}`, async (t) => {
    const world = await World.start(t);
    await world.service.call('groups.open', { domain: 'two.test' });
    const [cat, ann] = await world.loggedIn('cat@one.test', 'ann@two.test');
    const group = await Group.create(world, 'd', cat, { id: 'backd' });
    const texts = { before: [], away: [], after: [] };
    const told = async (when, text) => {
      const { msgId } = await group.say(cat, text);
      texts[when].push(msgId);
      if (when !== 'away') await waitUntil(() => announcedIds(ann).includes(msgId), text);
    };
    await group.admit(ann);
    await expectGroup([ann], group, true, 'joined');
    await told('before', 'before');
    await group.ok(ann, 'leaveGroup');
    await expectGroup([ann], group, false, 'left');
    await told('away', 'while away');
    await group.admit(ann);
    await expectGroup([ann], group, true, 'rejoined');
    await told('after', 'after the rejoin');
    await told('after', 'after the rejoin, again');

    for (const { types, ...fault } of faults) {
      for (const type of types) {
        await world.service.call('gateway.fault', { ...fault, match: { json: { type } }, times: -1 });
      }
    }
    const later = await world.secondDevice(ann);
    await later.login();
    if (faults.length === 0) await expectGroup([later], group, true, 'a later device');
    await told('after', 'after the login');
    await waitUntil(() => announcedIds(later).includes(texts.after.at(-1)), 'the last text heard');
    const heard = announcedIds(later);
    const times = (ids) => ids.map((msgId) => heard.filter((id) => id === msgId).length);
    assert.deepEqual(times(texts.after), [1, 1, 1], 'each text after the rejoin announced once');
    assert.deepEqual(times(texts.away), [0], 'the text while away');
    const stored = (await group.history(later)).map(({ msgId }) => msgId);
    assert.deepEqual(texts.after.filter((msgId) => !stored.includes(msgId)), [], 'stored');
    // A member list that fails is not asked again for each text that the pull brings.
    const lists = await world.service.call('gateway.frames', { sender: later.address, json: { type: 'A008' } });
    memberListsAsked[members] = lists.length;
    if (members === 'failing' && memberListsAsked.answered !== undefined) {
      assert.ok(lists.length <= memberListsAsked.answered, `member lists asked: ${lists.length}`);
    }
  });
}
