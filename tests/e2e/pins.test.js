'use strict';
// A pin reaches every device of every member, the pinner's own other devices among them, whether
// they are online, come back after a restart, or were off and log in.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { Group } = require('./support/groups');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

/** What the device lists as its session's pin; '' for none, which a fetched group calls "empty". */
async function pinOf(device, group) {
  const { sessionList = [] } = await device.cmd('getSessionList', { quarid: device.address });
  const pin = sessionList.find(({ sessionId }) => sessionId === device.sessionWith(group))?.stickMsgId;
  return pin === 'empty' ? '' : pin;
}

for (const kind of ['c', 'n']) {
  test(`a pin reaches the pinner's other devices as it does the members' (${kind})`, async (t) => {
    const world = await World.start(t);
    const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
    const [phone, tablet] = [await world.secondDevice(ann), await world.secondDevice(ann)];
    await Promise.all([phone.login(), tablet.login()]);
    const group = await Group.create(world, kind, ann);
    await group.admit(bob);
    const { msgId } = await group.say(bob, 'important');
    await Promise.all([ann, phone, tablet].map((device) => group.event(device, 'onRecvMsg', { msgId })));
    await tablet.stop();

    // The record: what each device is to show, as the pin is made and taken back on ann's laptop.
    for (const isSticked of [true, false]) {
      const pinned = isSticked ? msgId : '';
      await group.ok(ann, 'stickTopMsg', { msgId, isTop: Number(isSticked) });
      const online = [bob, phone];
      for (const device of online) {
        await device.waitForEvent('onMsgSticked', { isSticked, message: { msgId } });
      }
      for (const device of [ann, ...online]) {
        assert.equal(await pinOf(device, group), pinned, `${device.folder} online`);
      }
      await phone.restart();
      await phone.login();
      assert.equal(await pinOf(phone, group), pinned, 'after a restart');

      // Off while it was made: the login's pull brings it.
      tablet.start();
      await tablet.init();
      await tablet.login();
      await waitUntil(async () => (await pinOf(tablet, group)) === pinned, `the tablet ${pinned}`);
      await tablet.stop();
      // What a fetch of the group brought gives way to a later notice.
      await group.refresh(phone);
    }
  });
}
