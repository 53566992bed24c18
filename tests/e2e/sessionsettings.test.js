'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { allHear, say } = require('./support/chat');
const { post, topicRow } = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const [MUTED, TOP, ARCHIVED] = [0x4, 0x10, 0x40];
const CONTACT_UPDATE = { space: 5, command: 2 };
const SETTINGS = [
  { name: 'setSessionArchiveStatus', flag: 'isArchive', bit: ARCHIVED, match: { space: 1, command: 8197 },
    event: (on) => ['onSessionArchived', { isArchived: on }] },
  { name: 'setSessionDisturbStatus', flag: 'isDisturb', bit: MUTED, match: { space: 10 },
    event: (on) => ['onDisturbed', { disturb: on }] },
];

const has = async (user, sessionId, bit) =>
  ((await user.ok('getSession', { sessionId })).status & bit) !== 0;

/** True or false where the session reads back the same through each command, else what each read. */
async function isArchived(user, sessionId) {
  const listed = async (archived) => {
    const { sessionList = [] } = await user.cmd('getSessionList', { quarid: user.address, archived });
    return sessionList.filter((session) => session.sessionId === sessionId).map(({ status }) => status & ARCHIVED);
  };
  const seen = [await has(user, sessionId, ARCHIVED), await listed(1), await listed(0)];
  if (JSON.stringify(seen) === JSON.stringify([true, [ARCHIVED], []])) return true;
  if (JSON.stringify(seen) === JSON.stringify([false, [], [0]])) return false;
  return JSON.stringify(seen);
}

/** Ann on a phone and a tablet, with Bob a contact on both. */
async function withContactOnTwoDevices(t) {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(ann);
  await tablet.login();
  await allHear([bob, tablet], 'onRecvMsg', await say(ann, bob, 'makes him a contact'));
  await waitUntil(() => tablet.query(`select * from Contact where quarid = '${bob.address}'`)[0]);
  return { service: world.service, ann, bob, tablet, sessionId: ann.sessionWith(bob) };
}

test('a session is archived, muted and deleted through the server', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, friend, stranger] = await world.loggedIn('ann@one.test', 'bob@one.test', 'eve@one.test');
  const tablet = await world.secondDevice(ann);
  await tablet.login();
  await allHear([tablet], 'onRecvMsg', await say(ann, friend, 'makes him a contact'));
  await allHear([ann, tablet], 'onRecvMsg', await say(stranger, ann, 'hello'));
  const refuse = (match, code) => service.call('gateway.fault', { kind: 'answer', match, code });

  for (const { name, flag, bit, match, event } of SETTINGS) {
    for (const peer of [stranger, friend]) {
      await t.test(`${name} with ${peer.address}`, async () => {
        const sessionId = ann.sessionWith(peer);
        for (const on of [true, false]) {
          const params = { sessionId, [flag]: Number(on) };
          await refuse(match, 500);
          assert.equal((await ann.cmd(name, params)).code, 500);
          assert.equal(await has(ann, sessionId, bit), !on);

          await ann.ok(name, params);
          assert.equal(await has(ann, sessionId, bit), on);
          const [eventName, members] = event(on);
          await tablet.waitForEvent(eventName, { sessionId, ...members });
          await waitUntil(async () => (await has(tablet, sessionId, bit)) === on);
        }
      });
    }
  }
  await tablet.stop();

  await t.test('a setting that cannot be kept is a failure', async () => {
    for (const { name, flag } of SETTINGS) {
      assert.equal((await ann.cmd(name, { sessionId: ann.sessionWith('who@one.test') })).code, 10017);
      await refuse(CONTACT_UPDATE, 500); // A contact keeps its session's settings.
      assert.equal((await ann.cmd(name, { sessionId: ann.sessionWith(friend), [flag]: 1 })).code, 500);
    }
  });

  await t.test('the server may have it muted already, and is believed', async () => {
    const sessionId = ann.sessionWith(stranger);
    await refuse({ space: 10 }, 409);
    await ann.ok('setSessionDisturbStatus', { sessionId, isDisturb: 1 });
    assert.ok(await has(ann, sessionId, MUTED));
    assert.equal((await ann.ok('getSessionDisturbStatusFromServer', { sessionId })).isDisturb, 0);
    assert.ok(!(await has(ann, sessionId, MUTED)));
  });

  await t.test('deleting it removes the own copies only', async () => {
    await ann.ok('deleteSession', { sessionId: ann.sessionWith(stranger) });
    const copies = (owner, peer) => service.call('messages.copies', { owner: owner.address, peer: peer.address });
    assert.deepEqual([(await copies(ann, stranger)).length, (await copies(stranger, ann)).length], [0, 1]);
  });
});

test('a device that the server tells of a setting stores it, and tells nobody', async (t) => {
  const { service, ann, bob, tablet, sessionId } = await withContactOnTwoDevices(t);
  const record = { [ARCHIVED]: false, [MUTED]: false };
  // The session itself, the session list and the contact: a contact's session shows its bits.
  const agree = async (device) => {
    const { sessionList } = await device.ok('getSessionList', { quarid: ann.address, archived: -1 });
    const { contactList } = await device.cmd('getContactList', { quarid: ann.address });
    const reads = {
      getSession: (await device.ok('getSession', { sessionId })).status,
      getSessionList: sessionList.find((session) => session.sessionId === sessionId)?.status,
      getContactList: contactList.find((contact) => contact.quarid === bob.address)?.status,
    };
    for (const [read, status] of Object.entries(reads)) {
      for (const bit of [ARCHIVED, MUTED]) assert.equal((status & bit) !== 0, record[bit], `${read} bit ${bit}`);
    }
  };

  for (const { name, flag, bit, event } of SETTINGS) {
    for (const on of [true, false]) {
      await service.call('gateway.frames.clear');
      await ann.ok(name, { sessionId, [flag]: Number(on) });
      record[bit] = on;
      const [eventName, members] = event(on);
      await tablet.waitForEvent(eventName, { sessionId, ...members });
      // Stored by the time the app hears of it; the contact's change went to the server once.
      await Promise.all([ann, tablet].map(agree));
      assert.equal((await service.call('gateway.frames', CONTACT_UPDATE)).length, 1, `${name} ${on}`);
    }
  }

  // The server's word stands on each device even while it takes no contact changes.
  await service.call('gateway.fault', { kind: 'answer', match: CONTACT_UPDATE, code: 500, times: -1 });
  await service.call('events.publish', {
    address: ann.address,
    events: [{ eventType: 33, from: ann.address, to: bob.address }, { eventType: 48, from: bob.address, to: ann.address }],
  });
  Object.assign(record, { [ARCHIVED]: true, [MUTED]: true });
  for (const device of [ann, tablet]) {
    await device.waitForEvent('onSessionArchived', { sessionId, isArchived: true });
    await device.waitForEvent('onDisturbed', { sessionId, disturb: true });
    await agree(device);
  }
  await service.call('gateway.fault.clear');
});

test("a mute read from the server is stored as it reads, and sent nowhere", async (t) => {
  const { service, ann, bob, tablet, sessionId } = await withContactOnTwoDevices(t);

  // The server mutes the session but takes no contact change, so the phone keeps its old state
  // and has to ask the server what stands.
  await service.call('gateway.fault', { kind: 'answer', match: CONTACT_UPDATE, code: 500, times: -1 });
  for (const on of [true, false]) {
    assert.equal((await ann.cmd('setSessionDisturbStatus', { sessionId, isDisturb: Number(on) })).code, 500);
    const muted = on; // The server's word.
    await tablet.waitForEvent('onDisturbed', { sessionId, disturb: on });
    assert.equal(await has(ann, sessionId, MUTED), !on);

    await service.call('gateway.frames.clear');
    assert.equal((await ann.ok('getSessionDisturbStatusFromServer', { sessionId })).isDisturb, Number(muted));
    for (const device of [ann, tablet]) assert.equal(await has(device, sessionId, MUTED), muted, `muted ${on}`);
    assert.equal((await service.call('gateway.frames', CONTACT_UPDATE)).length, 0);
  }
  await service.call('gateway.fault.clear');
});

test("pinning a contact's session keeps an archive that another device made meanwhile", async (t) => {
  const { service, ann, bob, tablet, sessionId } = await withContactOnTwoDevices(t);

  for (const on of [true, false]) {
    // The tablet's pin is taken by the server, and answered only after the phone's archive.
    await service.call('gateway.frames.clear');
    await service.call('gateway.fault', { kind: 'hold', match: CONTACT_UPDATE });
    const pinned = tablet.cmd('setSessionTopStatus', { sessionId, isTop: Number(on) });
    await service.call('gateway.frames.wait', CONTACT_UPDATE);
    await ann.ok('setSessionArchiveStatus', { sessionId, isArchive: Number(on) });
    const archived = on;
    // The tablet's commands wait for the pin, so its own rows tell when it has heard of the archive.
    const stored = () => tablet.query(`select status from Session where sessionId = '${sessionId}'`)[0].status;
    await waitUntil(() => ((stored() & ARCHIVED) !== 0) === on);
    await service.call('gateway.release');
    assert.equal((await pinned).code, 0);
    for (const device of [ann, tablet]) {
      assert.equal(await isArchived(device, sessionId), archived, `${device === ann ? 'phone' : 'tablet'} ${on}`);
    }
  }
});

test("a topic's archive reads back on the device that set it and on one told of it", async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(bob);
  await tablet.login();
  const topicId = await post(ann, 'lunch?', { to: [bob] });
  await waitUntil(() => topicRow(bob, topicId) && topicRow(tablet, topicId));
  const sessionId = bob.sessionWith(topicId);

  for (const on of [true, false]) {
    await bob.ok('setSessionArchiveStatus', { sessionId, isArchive: Number(on) });
    const archived = on;
    await service.call('events.publish', {
      address: bob.address,
      events: [{ eventType: on ? 29 : 30, topicId, from: bob.address, to: bob.address }],
    });
    await tablet.waitForEvent('onSessionArchived', { sessionId, isArchived: on });
    for (const device of [bob, tablet]) {
      assert.equal(await isArchived(device, sessionId), archived, `${device === bob ? 'phone' : 'tablet'} ${on}`);
    }
  }
});

test("an archived contact's session reads back as archived everywhere", async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = ann.sessionWith(bob);
  const contactOf = (user) => user.query(`select * from Contact where quarid = '${bob.address}'`)[0];
  // As an app keeps a contact: confirmed, and whether its chat is archived is none of its business.
  const rename = (user, name) => user.ok('updateContact', { ...contactOf(user), name, status: 1 });

  await allHear([bob], 'onRecvMsg', await say(ann, bob, 'makes him a contact'));
  await waitUntil(() => contactOf(ann));
  await ann.ok('setSessionArchiveStatus', { sessionId, isArchive: 1 });
  await rename(ann, 'Bobby');
  assert.equal(await isArchived(ann, sessionId), true);

  // A new device learns of the archive from the server's session list, beside the stored contact.
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  await waitUntil(async () => contactOf(laptop) && (await isArchived(laptop, sessionId)) === true);
  await rename(laptop, 'Robert');
  assert.equal((await laptop.ok('getSession', { sessionId })).title, 'Robert');
  assert.equal(await isArchived(laptop, sessionId), true);

  await ann.ok('setSessionArchiveStatus', { sessionId, isArchive: 0 });
  await laptop.waitForEvent('onSessionArchived', { sessionId, isArchived: false });
  assert.equal(await isArchived(laptop, sessionId), false);
});

test('a session list asked for before another device changes the archive does not undo it', async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob, eve] = await world.loggedIn('ann@one.test', 'bob@one.test', 'eve@one.test');
  const sessionId = ann.sessionWith(bob);
  await allHear([bob], 'onRecvMsg', await say(ann, bob, 'makes him a contact'));
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  await allHear([laptop], 'onRecvMsg', await say(eve, ann, 'hello'));
  await waitUntil(async () => (await isArchived(laptop, sessionId)) === false);

  const SESSION_LIST = { space: 1, command: 8201, sender: ann.address };
  // The laptop's list is taken by the server now, and reaches it only after `release`.
  async function holdList() {
    await service.call('gateway.frames.clear');
    await service.call('gateway.fault', { kind: 'hold', match: SESSION_LIST });
    // Asked again while the last fetch may still be ending, in which case none is started.
    await waitUntil(async () => {
      await laptop.cmd('getSessionListFromServer', { quarids: [ann.address], archived: -1 });
      return (await service.call('gateway.frames', SESSION_LIST)).length > 0;
    });
    laptop.events.clear();
    return async () => {
      await service.call('gateway.release');
      await laptop.waitForEvent('onSyncSessionList');
    };
  }

  for (const on of [true, false]) {
    await t.test(`archived: ${on}`, async () => {
      const release = await holdList();
      await ann.ok('setSessionArchiveStatus', { sessionId, isArchive: Number(on) });
      await laptop.waitForEvent('onSessionArchived', { sessionId, isArchived: on });
      await release();
      assert.equal(await isArchived(laptop, sessionId), on);
    });
  }

  // A change that only this device keeps is left to the list when it cannot be stored; one that the
  // server has already is stored by the list.
  const UNSTORED = [
    { by: laptop, name: 'setSessionTopStatus', flag: 'isTop', bit: TOP, on: true, kept: false },
    { by: laptop, name: 'setSessionArchiveStatus', flag: 'isArchive', bit: ARCHIVED, on: true, kept: true },
    { by: ann, name: 'setSessionArchiveStatus', flag: 'isArchive', bit: ARCHIVED, on: false, kept: true },
  ];
  for (const { by, name, flag, bit, on, kept } of UNSTORED) {
    await t.test(`${name} ${on} by ${by === ann ? 'another device' : 'this one'}, not stored here`, async () => {
      const strangerId = ann.sessionWith(eve);
      const release = await holdList();
      laptop.query("create trigger full before update of status on Session begin select raise(abort, 'full'); end");
      const { code } = await by.cmd(name, { sessionId: strangerId, [flag]: Number(on) });
      assert.equal(code, by === ann ? 0 : 10010);
      if (by === ann) await laptop.waitForEvent('onSessionArchived', { sessionId: strangerId, isArchived: on });
      laptop.query('drop trigger full');
      await release();
      assert.equal(await has(laptop, strangerId, bit), kept ? on : !on);
      // The phone hears of the laptop's archive by a push.
      await waitUntil(async () => (await has(ann, strangerId, bit)) === (bit === ARCHIVED && on));
    });
  }
});

test("a contact list asked for before a change of the contact's session does not undo it", async (t) => {
  const world = await World.start(t);
  const { service } = world;
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = ann.sessionWith(bob);
  await allHear([bob], 'onRecvMsg', await say(ann, bob, 'makes him a contact'));
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  const contactOf = (user) => user.query(`select * from Contact where quarid = '${bob.address}'`)[0];
  await waitUntil(() => contactOf(laptop));
  const pinned = async () => [await has(laptop, sessionId, TOP), (contactOf(laptop).status & TOP) !== 0];

  const CONTACT_LIST = { space: 5, command: 3, sender: ann.address };
  // A change refused by the server is undone by the list; one that the server took but that the
  // laptop could not store is mended by it.
  const CHANGES = [
    { by: laptop, on: true },
    { by: ann, on: false },
    { by: laptop, on: true, fault: 'refused' },
    { by: ann, on: true, fault: 'not stored here' },
    { by: laptop, on: false, fault: 'not stored here' },
  ];
  for (const { by, on, fault } of CHANGES) {
    const name = `${on ? 'pinned' : 'unpinned'} by ${by === ann ? 'another device' : 'this one'}`;
    await t.test(fault ? `${name}, ${fault}` : name, async () => {
      // The list of a login then holds every contact, and reaches the laptop after the change.
      await laptop.restart();
      laptop.query('update UserQuarid set contactVersion = 0', 'quarid.db');
      await service.call('gateway.frames.clear');
      await service.call('gateway.fault', { kind: 'hold', match: CONTACT_LIST });
      const loggedIn = laptop.login();
      await service.call('gateway.frames.wait', CONTACT_LIST);
      const before = await pinned();

      if (fault === 'refused') await service.call('gateway.fault', { kind: 'answer', match: CONTACT_UPDATE, code: 500 });
      if (fault === 'not stored here') {
        laptop.query("create trigger full before insert on Contact begin select raise(abort, 'full'); end");
      }
      const { code } = await by.cmd('setSessionTopStatus', { sessionId, isTop: Number(on) });
      if (by === ann) await laptop.waitForEvent('onContactChanged', { sessionId });
      if (fault === 'not stored here') laptop.query('drop trigger full');
      assert.equal(code === 0, !fault || by === ann, `code ${code}`);
      await service.call('gateway.release');
      await loggedIn;
      assert.deepEqual(await pinned(), fault === 'refused' ? before : [on, on]);
      await waitUntil(async () => (await has(ann, sessionId, TOP)) === (fault === 'refused' ? before[0] : on));
    });
  }
});
