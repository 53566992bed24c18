'use strict';
// What the gateway's group events do to the rows, the session and the event queue.

const assert = require('node:assert/strict');
const { randomUUID } = require('node:crypto');
const { test } = require('node:test');
const { encodeFrame } = require('../service/core/frames');
const { Group } = require('./support/groups');
const { World } = require('./support/world');

const [ANN, BOB, CAT] = ['ann@one.test', 'bob@one.test', 'cat@one.test'];
const YOU = 'you_of_the_group';
const GROUP_KEYS = { RA: 'groupChat', RB: 'appQuarid' };

const frameOf = (payload) =>
  encodeFrame({ space: 1, command: 0x3000, payload }).toString('base64url');
const partsOf = ({ content }) => JSON.parse(content).attributedText.map((part) => part.content);

/** An event about `group`: of a C-group for a number, else the notice of that code. */
function eventOf(group, type, members, xPacketId = randomUUID()) {
  const envelope = { from: group.address, to: ANN, timestamp: Date.now() + 60_000, xPacketId };
  if (typeof type === 'number')
    return { ...envelope, eventType: type, groupQuarid: group.address, ...members };
  const body = { [GROUP_KEYS[type.slice(0, 2)]]: group.address, ...members };
  return { ...envelope, eventType: 52, packet: frameOf({ type, body }) };
}

async function annAlone(t) {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(ANN);
  const publish = (...events) => world.service.call('events.publish', { address: ANN, events });
  return { world, ann, publish };
}

const bob = { quarid: BOB, nickName: 'Bob' };
const cat = { quarid: CAT };

// [type or code, members, the event raised, the notice's text parts, columns of the member's row]
const NOTICES = {
  c: [
    [10, { quarid: BOB, memberExtData: '{"name": "Bobby"}' }, 'onNewMemberJoinGroup',
      ['xxx_joind_group', 'bob'], { status: 0, memberName: 'Bobby' }],
    [46, bob, 'memberChangedInAdminRole', null, { amIadmin: 1 }],
    [47, bob, 'memberChangedInAdminRole', null, { amIadmin: 0 }],
    [16, { adminName: 'Bob', groupName: 'Crew' }, 'onReceiveGroupCardUpdated',
      ['xxx_changed_group_name_to_yyy', 'Bob', 'Crew']],
    [14, { ...cat, name: 'Cat' }, 'onNewMemberJoinGroup',
      ['xxx_joind_group', 'Cat'], { status: 0 }],
    [11, { ...cat, adminName: 'Bob' }, 'onRecvMsg',
      ['xxx_kicked_out_by_yyy', 'Bob', 'cat'], 'gone'],
    [15, bob, 'onLeaveGroup', ['xxx_left_group', 'bob'], 'gone'],
    [9, cat, 'onRecvDeclination'],
    [11, { quarid: ANN, adminName: 'Bob' }, 'onKickedOutOfGroup',
      ['you_are_kicked_out_by_yyy', 'Bob'], 'gone'],
  ],
  d: [
    ['RA002', { ...bob, invitees: [{ ...cat, nickName: 'Cat' }, { quarid: ANN }] },
      'onRecvInvitation', ['xxx_invite_yyy_to_group_name', 'Bob', `Cat,${YOU}`]],
    ['RA003', { quarid: ANN, type: 2, invitees: [cat] }, 'onRecvInvitation',
      ['xxx_invite_yyy_to_group_name_barcode', 'cat', YOU]],
    ['RA004', { ...bob, groupChatName: 'Crew' }, 'onReceiveGroupCardUpdated',
      ['xxx_changed_group_name_to_yyy', 'Bob', 'Crew']],
    ['RA005', { quarid: ANN, nickName: '安' }, 'onReceiveMemberNameUpdated',
      null, { memberName: '安', memberNamePinYin: 'an' }],
    ['RA006', { quarid: ANN, groupMember: [bob, cat] }, 'onRecvMsg',
      ['xxx_kicked_out_by_yyy', YOU, 'Bob,cat']],
    ['RA009', { quarid: ANN }, 'onLeaveGroup', ['xxx_left_group', YOU], 'gone'],
  ],
  n: [
    ['RB001', { ...bob, from: CAT, inviteExtData: '{"name": "Cat"}' }, 'onRecvInvitation',
      ['xxx_invite_yyy_to_group_name', 'Cat', 'Bob']],
    ['RB007', bob, 'onRecvJoinApplication', null, { status: 3, memberName: 'Bob' }],
    ['RB00B', bob, 'onRecvJoinRejection', null, { status: 5 }],
    ['RB003', bob, 'onNewMemberJoinGroup',
      ['xxx_joind_group', 'Bob'], { status: 0, memberName: 'Bob' }],
    ['RB01B', bob, 'memberChangedInAdminRole', null, { amIadmin: 1 }],
    ['RB01D', bob, 'memberChangedInAdminRole', null, { amIadmin: 0 }],
    ['RB017', { ...bob, blackList: [BOB] }, 'memberChangedInBlackList', null, { status: 7 }],
    ['RB018', { ...bob, blackList: [BOB] }, 'memberChangedInBlackList', null, { status: 4 }],
    ['RB013', { ...bob, extData: '{"name": "Crew", "adminName": "B."}' },
      'onReceiveGroupCardUpdated', ['xxx_changed_group_name_to_yyy', 'B.', 'Crew']],
    ['RB009', { ...cat, nickName: 'Cat' }, 'onRecvJoinApproval', ['accepted_to_join_group', 'Cat']],
    ['RB029', { appConfigs: '{"a": 1}' }, 'onReceiveSettingUpdated'],
    ['RB00F', { ...bob, from: CAT }, 'onRecvMsg', ['xxx_kicked_out_by_yyy', 'cat', 'Bob'], 'gone'],
    ['RB011', { quarid: ANN }, 'onGroupDisbanded', null, 'gone'],
  ],
};

test('each event changes the rows, tells its notice and raises its event', async (t) => {
  const { world, ann, publish } = await annAlone(t);
  for (const [kind, rows] of Object.entries(NOTICES)) {
    const group = await Group.create(world, kind, ann);
    for (const [type, members, raised, parts, columns] of rows) {
      const event = eventOf(group, type, members);
      await publish(event);
      const isMessage = raised === 'onRecvMsg';
      const data = await group.event(ann, raised, isMessage ? { msgId: event.xPacketId } : {});
      if (parts)
        assert.deepEqual(partsOf(isMessage ? data : JSON.parse(data.msg)), parts, `${type}`);
      const row = group.member(ann, members.quarid);
      if (columns === 'gone') assert.equal(row, undefined, `${type}`);
      else if (columns) assert.deepEqual(row, { ...row, ...columns }, `${type}`);
    }
  }
});

test('events that lack something keep what is stored', async (t) => {
  const { world, ann, publish } = await annAlone(t);
  const group = await Group.create(world, 'c', ann);
  await group.ok(ann, 'updateGroupCardInfo', { remark: 'Mondays' });
  const [before] = group.rows(ann, 'GroupInfo');

  await publish(
    eventOf(group, 8, { quarid: ANN }),
    eventOf(group, 11, cat),
    eventOf(group, 16, { groupName: 'Crew' }),
    eventOf(group, 47, { quarid: ANN }),
  );
  await group.event(ann, 'memberChangedInAdminRole', { isMyself: true, isAdmin: false });
  const changes = { groupName: 'Crew', groupNamePinyin: 'Crew', admins: '' };
  assert.deepEqual(group.rows(ann, 'GroupInfo'), [{ ...before, ...changes }]);
});

test('an event that is kept as a message of the group is fetched', async (t) => {
  const { world, ann, publish } = await annAlone(t);
  const group = await Group.create(world, 'c', ann);
  const message = { from: ANN, to: group.address, msgType: 0, bodyType: 1 };
  const content = eventOf(group, 9, cat);
  const { msgId } = await group.cmd(ann, 'createMessage', { ...message, content });
  await group.ok(ann, 'sendMessage', { msgId });

  await publish(eventOf(group, 51, { msgId: 'unknown' }), eventOf(group, 51, { msgId }));
  await group.event(ann, 'onRecvDeclination', { invitee: CAT });
});

test('a notice is told once, and broken events change nothing', async (t) => {
  const { world, ann, publish } = await annAlone(t);
  const group = await Group.create(world, 'n', ann);
  const invitation = eventOf(group, 'RB001', { ...bob, from: CAT });
  await publish(invitation);
  await group.event(ann, 'onRecvInvitation');

  const whole = eventOf(group, 'RB011', {});
  const wrapped = (inner) => ({
    eventType: 51,
    to: ANN,
    from: group.address,
    message: frameOf(inner),
  });
  const broken = [
    ...[0, 5, 20, whole.packet.length - 9].map((n) => ({
      ...whole,
      packet: whole.packet.slice(0, n),
    })),
    ...['not JSON', [], { type: 'RB011', body: 7 }, { type: {} }, { type: 'RB01E', body: [] }].map(
      (payload) => ({ ...whole, packet: frameOf(payload) }),
    ),
    { ...whole, packet: { a: 1 } },
    { ...whole, to: 'eve@one.test' },
    eventOf(group, 'RB030', {}),
    eventOf(group, 'RB029', { appConfigs: { a: 1 } }),
    eventOf(group, 'RB017', { blackList: 'all', timestamp: 'now' }),
    eventOf(group, 12, { groupQuarid: ['g'] }),
    wrapped(wrapped(whole)),
    { ...wrapped(whole), message: 'AAAA' },
  ];
  const before = group.rows(ann, 'GroupInfo');
  await publish(...broken, wrapped(eventOf(group, 9, cat)));
  await group.event(ann, 'onRecvDeclination');
  assert.deepEqual(group.rows(ann, 'GroupInfo'), [{ ...before[0], admins: ANN }]);

  // Offline, the same invitation comes again, then a code that counts only when it is pushed.
  await ann.restart();
  await publish(invitation, eventOf(group, 'RB005', bob), eventOf(group, 'RB007', cat));
  await ann.login();
  await group.event(ann, 'onRecvJoinApplication');
  for (const name of ['onRecvInvitation', 'onRecvDeclination']) {
    assert.deepEqual(await ann.eventsSoFar(name), []);
  }
  assert.deepEqual(
    (await group.history(ann)).map(({ msgId }) => msgId),
    [invitation.xPacketId],
  );
});
