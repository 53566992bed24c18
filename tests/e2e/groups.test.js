'use strict';
// The life of a group of each kind, with three users.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { createHash } = require('node:crypto');
const { test } = require('node:test');
const { allHeard, announcedAs } = require('./support/announced');
const { Group, nameOf } = require('./support/groups');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const USERS = ['ann@one.test', 'bob@one.test', 'cat@one.test'];
const TEXT_BODY = 1;
const ROAMING_SESSIONS = 298;

const textsOf = (messages) =>
  messages.filter(({ bodyType }) => bodyType === TEXT_BODY).map((m) => JSON.parse(m.content).text);

function assertForgotten(group, user) {
  for (const table of ['Session', 'GroupInfo', 'GroupMember']) {
    assert.deepEqual(group.rows(user, table), [], `${table} of ${user.address}`);
  }
}

for (const kind of ['c', 'd', 'n']) {
  test(`a group of kind ${kind} is joined, talked in, left and disbanded`, async (t) => {
    const world = await World.start(t);
    const users = await world.loggedIn(...USERS);
    const [ann, bob, cat] = users;
    const group = await Group.create(world, kind, ann);
    if (kind !== 'c') await group.event(ann, 'onCreateGroup', { groupName: 'Team' });
    await group.admit(bob, cat);
    for (const user of users) await group.expectMembers(user, users);

    const said = ['lunch at noon?', '好的 🍜', 'count me in'];
    for (const [i, speaker] of users.entries()) {
      const { code, msgId } = await group.say(speaker, said[i]);
      assert.equal(code, 0);
      for (const user of users.filter((other) => other !== speaker)) {
        // A member who has just joined may fetch a text before its push comes, and hears it as history.
        await allHeard([user], msgId);
        const heard = announcedAs(user, msgId);
        assert.deepEqual([heard.from, ...textsOf([heard])], [speaker.address, said[i]]);
      }
    }

    await bob.restart();
    await group.expectMembers(bob, users);
    await bob.login();
    for (const user of users) assert.deepEqual(textsOf(await group.history(user)), said);
    const [session] = group.rows(bob, 'Session');
    assert.deepEqual([session.title, session.chatType], ['Team', group.chatType]);

    assert.deepEqual(await group.cmd(bob, 'disbandGroup'), { code: -1, desc: 'you are not admin' });
    await group.ok(ann, 'removeGroupMembers', { groupMembers: [7, { quarid: cat.address }] });
    await group.event(cat, 'onKickedOutOfGroup', { whoLeaves: cat.address });
    assertForgotten(group, cat);
    for (const user of [ann, bob]) await group.expectMembers(user, [ann, bob]);

    await group.ok(bob, 'leaveGroup');
    assertForgotten(group, bob);
    await group.event(ann, 'onLeaveGroup', { whoLeaves: bob.address });
    await group.expectMembers(ann, [ann]);

    await group.admit(cat);
    await group.ok(ann, 'disbandGroup', { name: 'Ann' });
    await group.event(cat, 'onGroupDisbanded', { whoDisbands: ann.address });
    for (const user of users) assertForgotten(group, user);

    await Promise.all(users.map((user) => user.stop()));
    for (const user of users) assert.doesNotMatch(user.logs() + user.output(), /lunch at noon/);
  });
}

test('a group that ends while a member is still taking its settings stays forgotten', async (t) => {
  const world = await World.start(t);
  const [ann, cat] = await world.loggedIn(USERS[0], USERS[2]);
  const gone = await Group.create(world, 'c', ann, { id: 'gone' });
  const kept = await Group.create(world, 'c', ann, { id: 'kept' });
  await kept.admit(cat);
  for (const group of [gone, kept]) await group.say(ann, `before ${cat.address} came`);

  // The session list that the join asks for names the group; it reaches cat after the group ended.
  const list = { space: 2, command: ROAMING_SESSIONS, sender: cat.address };
  await world.service.call('gateway.fault', { kind: 'hold', match: list });
  await gone.admit(cat);
  await world.service.call('gateway.frames.wait', list);
  await gone.ok(ann, 'disbandGroup', { name: 'Ann' });
  await gone.event(cat, 'onGroupDisbanded', { whoDisbands: ann.address });
  assertForgotten(gone, cat);

  const [{ lastSyncTime }] = kept.rows(cat, 'Session');
  await world.service.call('gateway.release');
  // The list names the kept group after the gone one, so this is written after that.
  await waitUntil(() => kept.rows(cat, 'Session')[0].lastSyncTime > lastSyncTime);
  assertForgotten(gone, cat);
});

test('a C-group sees only ciphertext, and without its key nothing is sent', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn(USERS[0]);
  const group = await Group.create(world, 'c', ann);
  const sends = () => world.service.call('gateway.frames', { space: 2, command: 1 });
  const { msgId } = await group.say(ann, 'the secret plan');

  const [{ json, text }] = await sends();
  assert.doesNotMatch(text, /secret/);
  const { sharedKey } = await world.service.call('groups.get', { address: group.address });
  const key = Buffer.from(sharedKey, 'base64url');
  const iv = Buffer.from(createHash('md5').update(key).digest('hex').slice(8, 24));
  const args = ['enc', '-d', '-aes-256-cbc', '-K', key.toString('hex'), '-iv', iv.toString('hex')];
  const plain = execFileSync('openssl', args, {
    input: Buffer.from(json.body.message, 'base64url'),
  });
  assert.match(plain.toString(), /the secret plan/);

  const { result } = await group.ok(ann, 'searchGroupMessages', { query: 'secret', pageNum: 1 });
  assert.deepEqual([result.total, result.list[0].msgId], [1, msgId]);

  for (const badKey of ['', 'c2hvcnQ']) {
    await world.service.call('groups.update', { address: group.address, sharedKey: badKey });
    await group.refresh(ann);
    const refused = await group.say(ann, 'in the clear?');
    assert.deepEqual([refused.code, refused.desc], [-1, 'sharedKey is wrong']);
    assert.equal((await group.history(ann)).find((m) => m.msgId === refused.msgId).status, 2);
  }
  assert.equal((await sends()).length, 1);
  await ann.stop();
  assert.ok(!(ann.logs() + ann.output()).includes(sharedKey));
});

test('whoever knows a C-group only by its invitation fetches the key', async (t) => {
  const world = await World.start(t);
  const [ann, bob, cat] = await world.loggedIn(...USERS);
  const group = await Group.create(world, 'c', ann);
  await group.invite(bob, cat);
  const match = { space: 2, command: 265 };
  await world.service.call('gateway.fault', { kind: 'answer', code: 500, match });
  await group.ok(bob, 'replyJoinGroupInvitation', { accepted: 1 });
  assert.equal(group.rows(bob, 'GroupInfo')[0].sharedKey, '');

  const { msgId } = await group.say(ann, 'welcome');
  assert.deepEqual(textsOf([await group.event(bob, 'onRecvMsg', { msgId })]), ['welcome']);

  // The gateway gives no key before the invitation is accepted, and asking does not lose it.
  assert.equal((await group.say(cat, 'too early')).desc, 'sharedKey is wrong');
  assert.equal(group.rows(cat, 'GroupInfo').length, 1);
});

for (const kind of ['c', 'n']) {
  test(`applications to a group of kind ${kind} are approved, rejected and refused`, async (t) => {
    const world = await World.start(t);
    const [ann, bob, cat] = await world.loggedIn(...USERS);
    const group = await Group.create(world, kind, ann);
    const config = { joinConfig: JSON.stringify({ text: 'Say who you are' }) };
    await world.service.call('groups.update', { address: group.address, config });
    const apply = (user, remark) =>
      group.cmd(user, 'applyToJoinGroup', { groupType: 4, remark, memberName: nameOf(user) });
    const audit = ({ address }, approved) =>
      group.cmd(ann, 'auditApplicationOfJoiningGroup', { applicant: address, approved });

    for (const [user, remark] of [
      [bob, 'first'],
      [bob, 'second'],
      [cat, ''],
    ]) {
      assert.equal((await apply(user, remark)).code, 0);
      assert.equal(group.member(user, user.address).status, 3);
      await group.event(ann, 'onRecvJoinApplication', { applicant: user.address });
    }
    const { groupApplyingMembers } = await group.ok(ann, 'getGroupInfoFromLocal');
    assert.deepEqual(
      groupApplyingMembers.map(({ quarid, memberName }) => [quarid, memberName]),
      [[bob.address, 'Bob'], [cat.address, 'Cat']],
    );
    if (kind === 'n') {
      // A C-group's application carries no remark.
      assert.equal(JSON.parse(groupApplyingMembers[0].ext).apply_remark, 'first\n\nsecond');
      await group.ok(ann, 'deleteGroupMemberExt', { quarid: bob.address, key: 'apply_remark' });
      assert.deepEqual(JSON.parse(group.member(ann, bob.address).ext), { applystatus: 'applying' });
      const greeting = (await group.history(cat)).find(({ bodyType }) => bodyType === 6);
      assert.match(greeting.content, /Say who you are/);
    }

    assert.deepEqual(await audit(bob), { code: 3, desc: ' params are wrong' });
    assert.equal((await audit(bob, 1)).code, 0);
    await group.event(bob, 'onRecvJoinApproval');
    await group.event(ann, kind === 'n' ? 'onRecvJoinApproval' : 'onNewMemberJoinGroup');
    assert.equal((await audit(cat, 0)).code, 0);
    await group.event(cat, 'onRecvJoinRejection');
    for (const user of [ann, bob]) await group.expectMembers(user, [ann, bob]);
    assert.equal(group.member(cat, cat.address).status, 5);
    assert.equal((await apply(bob)).code, 10028);

    await group.ok(ann, 'setGroupEntryBlackList', { members: [cat.address], inBlacklist: 1 });
    assert.deepEqual((await group.ok(ann, 'getMemberInBlacklist')).members, [cat.address]);
    assert.equal((await apply(cat)).code, 461);
    const groupMembers = [{ quarid: cat.address }];
    const { blackQuarids } = await group.ok(ann, 'inviteUsersToGroup', { groupMembers });
    assert.deepEqual(blackQuarids, [cat.address]);
  });
}

// The admin's other device hears of a change to the entry blacklist or the group's card as the
// members do, and keeps each member's state and the group's name as they do.
for (const kind of ['c', 'n']) {
  test(`an admin's blacklist and card changes in kind ${kind} reach the admin's other devices`, async (t) => {
    const world = await World.start(t);
    const [ann, bob, cat] = await world.loggedIn(...USERS);
    const phone = await world.secondDevice(ann);
    await phone.login();
    const group = await Group.create(world, kind, ann);
    await group.admit(bob, cat);
    // The state of cat's row on each device: the requester writes its own, the others that of the
    // notice.
    for (const [inBlacklist, own, told] of [
      [true, 7, 7],
      [false, 0, 4],
    ]) {
      const members = [cat.address];
      await group.ok(ann, 'setGroupEntryBlackList', { members, inBlacklist: Number(inBlacklist) });
      for (const device of [bob, phone]) {
        await group.event(device, 'memberChangedInBlackList', { who: cat.address, inBlacklist });
      }
      for (const [device, status] of [[ann, own], [bob, told], [phone, told]]) {
        assert.equal(group.member(device, cat.address)?.status, status, `${device.folder} ${inBlacklist}`);
      }
    }
    await group.refresh(phone);  // Which stores the group as it was.
    await group.ok(ann, 'updateGroupCardInfo', { groupName: 'Crew' });
    for (const device of [bob, phone]) {
      await group.event(device, 'onReceiveGroupCardUpdated');
      assert.equal(group.rows(device, 'GroupInfo')[0]?.groupName, 'Crew', device.folder);
    }
  });
}

test('refreshes, invitations and cards lose nothing that is stored', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn(...USERS.slice(0, 2));
  const group = await Group.create(world, 'c', ann);
  await group.admit(bob);
  await group.ok(ann, 'modifyMemberAdmin', { member: bob.address, isAdmin: 1 });
  await group.event(ann, 'memberChangedInAdminRole', { isAdmin: true });
  await group.refresh(ann);
  const stored = () => [group.rows(ann, 'GroupInfo'), group.rows(ann, 'GroupMember')];
  const before = stored();

  await group.ok(ann, 'inviteUsersToGroup', { groupMembers: [{ quarid: bob.address }] });
  for (const status of [-1, -3]) await group.refresh(ann, { status });
  const fault = (command, answer) =>
    world.service.call('gateway.fault', {
      kind: 'answer',
      match: { space: 2, command },
      ...answer,
    });
  await fault(294, { code: 500 });
  await group.refresh(ann);
  await fault(265, { payload: { code: 200, data: 'nothing' } });
  assert.equal((await group.cmd(ann, 'getGroupInfoFromServerWithoutMember')).code, 10032);
  assert.deepEqual(stored(), before);

  await group.ok(ann, 'updateGroupCardInfo', { remark: 'Mondays' });
  await group.ok(ann, 'updateMemberCardInfo', { memberName: '安娜' });
  const { groupName, remark } = await group.ok(ann, 'getGroupInfoFromLocal');
  const { data } = await group.ok(ann, 'getGroupMemberInfoFromLocal');
  assert.deepEqual([groupName, remark, data.memberName], ['Team', 'Mondays', '安娜']);

  await group.ok(bob, 'getGroupInfoFromServer');
  const info = await group.event(bob, 'onGetGroupInfoFromServer', { code: 0, remark: 'Mondays' });
  assert.equal(info.groupMembers.length, 2);

  await fault(294, { code: 455 });
  assert.equal((await group.cmd(ann, 'getGroupInfoFromServerWithoutMember')).code, 455);
  assertForgotten(group, ann);
  await fault(265, { code: 552 });
  await group.ok(bob, 'getGroupInfoFromServer');
  await group.event(bob, 'onGetGroupInfoFromServer', { code: 552 });
  assertForgotten(group, bob);
});

for (const kind of ['c', 'n']) {
  test(`a group of kind ${kind} works through another gateway`, async (t) => {
    const world = await World.start(t);
    await world.service.call('router.move', { domain: 'two.test' });
    const [ann, bob] = await world.loggedIn(...USERS.slice(0, 2));
    const group = await Group.create(world, kind, ann, { domain: 'two.test' });
    await group.admit(bob);

    const mention = await group.say(ann, 'Bob?', { atQuarids: bob.address });
    await group.event(bob, 'onRecvMsg', { msgId: mention.msgId });
    await group.event(bob, 'onGroupAtMsgCountChanged');

    // The gateway has the message, but its receipt is lost; the second try finds that out.
    const match = kind === 'c' ? { space: 2, command: 1 } : { json: { type: 'B001' } };
    await world.service.call('gateway.fault', { kind: 'garble', match });
    const { code, msgId } = await group.say(ann, 'once');
    assert.equal(code, 4);
    await group.ok(ann, 'sendMessage', { msgId });
    const sent = (await group.history(ann)).filter((message) => message.msgId === msgId);
    assert.deepEqual(
      sent.map(({ status, seqId }) => [status, seqId]),
      [[1, 1000]],
    );

    await group.event(bob, 'onRecvMsg', { msgId });
    assert.equal((await group.say(bob, 'seen', { parentMsgId: msgId })).code, 0);
    await world.service.call(
      'gateway.frames.wait',
      kind === 'c' ? { command: 270 } : { json: { type: 'B10E' } },
    );

    // Events of another gateway are pulled only because the group is on the polling list.
    await waitUntil(() =>
      bob.query('select ext from UserQuarid', 'quarid.db')[0].ext?.includes(group.address),
    );
    await bob.restart();
    await group.ok(ann, 'disbandGroup');
    await bob.login();
    await group.event(bob, 'onGroupDisbanded');
  });
}

test('an N-group shares its configuration, and lists its admins and invitees', async (t) => {
  const world = await World.start(t);
  const [ann, bob, cat] = await world.loggedIn(...USERS);
  const group = await Group.create(world, 'n', ann);
  await group.admit(bob);
  await group.invite(cat);
  const addresses = (members) => members.map(({ quarid }) => quarid);
  assert.deepEqual(addresses((await group.ok(bob, 'getAdminListFromLocal')).admins), [ann.address]);
  assert.deepEqual(addresses((await group.ok(ann, 'getGroupInvitingMembers')).members), [
    cat.address,
  ]);
  assert.equal((await group.ok(ann, 'getGroupInvitingMemberCount')).count, 1);
  assert.equal((await group.cmd(cat, 'replyJoinGroupInvitation')).code, 3);
  await group.ok(cat, 'replyJoinGroupInvitation', { accepted: 0 });
  await group.event(ann, 'onRecvDeclination', { invitee: cat.address });

  const configOf = ({ data }) => JSON.parse(data.config);
  // The admin's other device hears of the change as the members do.
  const phone = await world.secondDevice(ann);
  await phone.login();
  await group.ok(ann, 'setGroupConfig', { config: '{"mute": true}' });
  for (const device of [bob, phone]) {
    await group.event(device, 'onReceiveSettingUpdated');
    assert.deepEqual(configOf(await group.ok(device, 'getGroupConfigFromLocal')), { mute: true });
  }
  await group.ok(ann, 'updateGroupConfig', { config: '{"colour": "red"}' });
  await group.ok(ann, 'getGroupConfigAsync');
  const fetched = await group.event(ann, 'onGetGroupConfigFromServer', { code: 0 });
  assert.deepEqual(configOf(fetched), { mute: true, colour: 'red' });
  assert.deepEqual(configOf(await group.ok(ann, 'getGroupConfigFromLocal')), configOf(fetched));

  await ann.ok('getDefaultCard', { quarid: ann.address });
  const [card] = ann.query('select * from BizCard');
  const other = await Group.create(world, 'c', ann);
  for (const [vcard, cardId] of [
    ['no card of mine', -1],
    [card.content, card.cardId],
  ]) {
    await other.ok(ann, 'updateMemberCardInfo', { vcard });
    assert.equal((await other.ok(ann, 'getMyGroupCardId')).cardId, cardId);
  }
});

test('a member who was away sees the N-group as the server has it', async (t) => {
  const world = await World.start(t);
  const [ann, bob, cat, dan] = await world.loggedIn(...USERS, 'dan@one.test');
  const group = await Group.create(world, 'n', ann);
  await group.admit(bob, cat);

  await cat.stop();
  await group.ok(ann, 'updateGroupCardInfo', { groupName: '周末' });
  await group.admit(dan);
  await group.ok(bob, 'leaveGroup');
  await group.ok(ann, 'modifyMemberAdmin', { member: dan.address, isAdmin: 1 });
  await group.event(dan, 'memberChangedInAdminRole', { isMyself: true, isAdmin: true });
  await cat.restart();
  await cat.login();

  await group.expectMembers(cat, [ann, cat, dan]);
  const seen = async () => {
    const { groupName } = await group.ok(cat, 'getGroupInfoFromLocal');
    const { admins } = await group.ok(cat, 'getAdminListFromLocal');
    const { groups = [] } = await cat.cmd('searchGroup', { quarid: cat.address, searchTxt: 'zhoumo' });
    return JSON.stringify({
      groupName,
      admins: admins.map(({ quarid }) => quarid).sort(),
      found: groups.map(({ groupQuarid }) => groupQuarid),
    });
  };
  const expected = JSON.stringify({
    groupName: '周末',
    admins: [ann.address, dan.address],
    found: [group.address],
  });
  await waitUntil(async () => (await seen()) === expected).catch(async () =>
    assert.equal(await seen(), expected),
  );
});

test('group lists, member lists and group infos of large cards are cut, and say so', async (t) => {
  const KIB = 1024;
  const MIB = KIB * KIB;
  const ROWS = 200;
  const world = await World.start(t);
  const [ann] = await world.loggedIn(USERS[0]);
  const group = await Group.create(world, 'c', ann);
  // Each text shows its first 64 KiB, so it takes many rows of large texts to fill a list.
  const large = `replace(hex(zeroblob(${36 * KIB})), '0', 'x')`;
  const [info] = group.rows(ann, 'GroupInfo');
  const cut = ['groupQuarid', 'groupName', 'groupNamePinyin', 'groupCard', 'creatorCard'];
  const columns = Object.keys(info).filter((column) => !cut.includes(column));
  const rows = `with recursive n(i) as (select 1 union all select i + 1 from n where i < ${ROWS})`;
  ann.query(`${rows} insert into GroupInfo (${cut}, ${columns})
    select 'g' || i || '@one.test', ${Array(4).fill(large)}, ${columns}
    from n, GroupInfo where groupQuarid = '${group.address}'`);
  for (const [status, tag] of [[0, 'p'], [2, 'invited']]) {
    ann.query(`${rows} insert into GroupMember
      (groupQuarid, memberQuarid, cardContent, memberName, memberNamePinYin, ext, amIadmin, status)
      select '${group.address}', '${tag}' || i || '@one.test', ${Array(4).fill(large)}, 1, ${status}
      from n`);
  }
  const lists = await ann.run(
    (host, params) =>
      [
        ['getGroupListFromLocal', 'groupList'],
        ['getAdminListFromLocal', 'admins'],
        ['getGroupInvitingMembers', 'members'],
        ['getGroupInfoFromLocal', 'groupMembers', 'groupInvitingMembers'],
      ].map(([name, ...keys]) => {
        const text = host.command(name, params);
        const answer = JSON.parse(text);
        const records = keys.flatMap((key) => answer[key] ?? []);
        const texts = records.flatMap((record) => Object.values(record).filter((value) => typeof value === 'string'));
        const longest = Math.max(...texts.map((value) => Buffer.byteLength(value)));
        // A list that has no room left is left out, as an empty one is.
        const lists = keys.filter((key) => key in answer).map((key) => Array.isArray(answer[key]));
        const { code, truncated } = answer;
        return { name, code, truncated, bytes: text.length, count: records.length, longest, lists };
      }),
    group.params(ann, { quarids: [ann.address] }),
  );
  for (const { name, code, truncated, bytes, count, longest, lists: shapes } of lists) {
    assert.deepEqual([name, code, truncated], [name, 0, true]);
    assert.ok(shapes.length > 0 && shapes.every(Boolean), `${name}: lists present`);
    assert.ok(bytes < 32 * MIB + 2 * 10 * MIB, `${name}: ${bytes} bytes`);
    // Every text shows its first 64 KiB, so a list holds a few hundred of these records.
    assert.ok(longest <= 64 * KIB, `${name}: a text of ${longest} bytes`);
    assert.ok(count >= 100 && count < 2 * ROWS, `${name}: ${count}`);
  }
});
