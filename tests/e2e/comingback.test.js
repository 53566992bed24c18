'use strict';
// Leaving a group and coming back, and naming a contact after chatting, as every device of the
// account sees it: each device is compared with the drive's own record after each step.

const assert = require('node:assert/strict');
const { test } = require('node:test');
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

async function expectGroup(devices, group, inIt, step) {
  const expected = { listed: inIt, contact: inIt, session: inIt };
  for (const device of devices) {
    let seen;
    await waitUntil(async () => {
      seen = await groupSeen(device, group);
      return JSON.stringify(seen) === JSON.stringify(expected);
    }).catch(() => assert.deepEqual(seen, expected, `${step}: ${device.folder}`));
  }
}

for (const kind of ['c', 'd', 'n']) {
  test(`a ${kind}-group left and rejoined is whole on every device`, async (t) => {
    const world = await World.start(t);
    const [cat, ann] = await world.loggedIn('cat@one.test', 'ann@one.test');
    const laptop = await world.secondDevice(ann);
    await laptop.login();
    const group = await Group.create(world, kind, cat);
    await group.admit(ann);
    await expectGroup([ann, laptop], group, true, 'joined');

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
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  await bob.waitForEvent('onRecvMsg', { msgId: await say(ann, bob, 'hi bob, it is ann') });
  const nameOn = (device) => () => {
    const [row] = device.query(`select name from Contact where quarid = '${bob.address}'`);
    return row?.name;
  };
  const record = { name: await waitUntil(nameOn(ann)) };
  const expectName = async (devices) => {
    for (const device of devices) {
      let seen;
      await waitUntil(() => (seen = nameOn(device)()) === record.name).catch(() =>
        assert.equal(seen, record.name, device.folder),
      );
    }
  };
  await expectName([ann, laptop]);

  const contact = { myQuarid: ann.address, quarid: bob.address, type: 1, status: 1 };
  await ann.ok('createContact', { ...contact, name: 'Bobby' });
  record.name = 'Bobby';
  await expectName([ann, laptop]);
  const later = await world.secondDevice(ann);
  await later.login();
  await laptop.restart();
  await laptop.login();
  await expectName([ann, laptop, later]);
});

const [MUTED, ARCHIVED] = [0x4, 0x40];

for (const kind of ['c', 'd']) {
  test(`a muted and archived ${kind}-group keeps both over a rejoin on every device`, async (t) => {
    const world = await World.start(t);
    const [cat, ann] = await world.loggedIn('cat@one.test', 'ann@one.test');
    const laptop = await world.secondDevice(ann);
    await laptop.login();
    const group = await Group.create(world, kind, cat);
    await group.admit(ann);
    await group.say(cat, 'something to list the session by');
    const sessionId = ann.sessionWith(group);
    const record = { [MUTED]: false, [ARCHIVED]: false };
    const expectSettings = async (devices, step) => {
      for (const device of devices) {
        let seen;
        const agrees = async () => {
          const { status = 0 } = await device.cmd('getSession', { sessionId });
          seen = { [MUTED]: (status & MUTED) !== 0, [ARCHIVED]: (status & ARCHIVED) !== 0 };
          return JSON.stringify(seen) === JSON.stringify(record);
        };
        await waitUntil(agrees).catch(() => assert.deepEqual(seen, record, `${step}: ${device.folder}`));
      }
    };
    await expectGroup([ann, laptop], group, true, 'joined');

    await ann.ok('setSessionDisturbStatus', { sessionId, isDisturb: 1 });
    await ann.ok('setSessionArchiveStatus', { sessionId, isArchive: 1 });
    Object.assign(record, { [MUTED]: true, [ARCHIVED]: true });
    await ann.restart();
    await ann.login();
    await expectSettings([ann], 'set, and restarted');

    await group.ok(ann, 'leaveGroup');
    await expectGroup([ann, laptop], group, false, 'left');
    await group.admit(ann);
    await expectGroup([ann, laptop], group, true, 'rejoined');
    await expectSettings([ann, laptop], 'rejoined');

    await laptop.restart();
    await laptop.login();
    const later = await world.secondDevice(ann);
    await later.login();
    await expectGroup([later], group, true, 'a later device');
    await expectSettings([ann, laptop, later], 'restarted, and a later device');
  });
}
