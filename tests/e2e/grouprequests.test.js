'use strict';
// What each group command puts on the wire, for each kind of group.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { Group } = require('./support/groups');
const { World } = require('./support/world');

const BOB = 'bob@one.test';
const groupMembers = [{ quarid: BOB }];
const TYPED_KEYS = { A: 'groupChat', B: 'appQuarid' };

// A form is the command of space 2 or the code, and the body's keys. Of these, the group's and, in
// typed bodies, "quarid" go without saying. A D-group without a form takes that of a C-group.
const OPERATIONS = [
  ['inviteUsersToGroup', { groupMembers }, {
    c: [258, 'from inviteExtData invitees'],
    d: ['A002', 'invitees memberExtData nickName sessionExtData'],
    n: ['B102', 'inviteExtData invitees nickName sessionExtData'],
  }],
  ['replyJoinGroupInvitation', { accepted: 0 }, {
    c: [260, 'accepted from memberExtData name vCard'],
    d: null,
    n: ['B104', 'accepted memberExtData nickName'],
  }],
  ['auditApplicationOfJoiningGroup', { applicant: BOB, approved: 1 }, {
    c: [264, 'applicant applicantName approved auditor from memberExtData'],
    n: ['B108', 'applicant applicantName approved memberExtData'],
  }],
  ['getGroupInfoFromServerWithoutMember', {}, {
    c: [265, 'from status'], d: ['A007', ''], n: ['B12A', ''],
  }],
  ['getGroupInfoFromServerWithoutMember', {}, {
    c: [294, 'quarid updateTime'], d: ['A008', ''], n: ['B126', 'updateTime'],
  }],
  ['updateMemberCardInfo', { memberName: 'Annie' }, {
    c: [267, 'memberExtData quarid vCard'],
    d: ['A00A', 'memberExtData nickName'],
    n: ['B10B', 'memberExtData nickName'],
  }],
  ['updateGroupCardInfo', { groupName: 'Crew', remark: 'Mondays' }, {
    c: [268, 'adminName extData from groupName name vCard'],
    d: ['A009', 'extData groupChatName groupRemark nickName'],
    n: ['B10C', 'appName appRemark extData nickName'],
  }],
  ['modifyMemberAdmin', { member: BOB, isAdmin: 1 }, {
    c: [292, 'memberQuarid quarid status'],
    n: ['B124', 'memberName memberQuarid nickName status'],
  }],
  ['setGroupEntryBlackList', { members: [BOB], inBlacklist: 1 }, {
    c: [279, 'blackQuarid quarid'], n: ['B117', 'blackQuarid'],
  }],
  ['getContactsInEntryBlacklist', {}, { c: [281, ''], n: ['B119', ''] }],
  ['setMemberBlacklastStatus', { members: [BOB] }, {
    c: [280, 'blackQuarid quarid'], n: ['B118', 'blackQuarid'],
  }],
  ['stickTopMsg', { msgId: 'M', isTop: 1 }, {
    c: [278, 'msgId quarid stickStatus'], n: ['B116', 'msgId nickName stickStatus'],
  }],
  ['searchGroupMessages', {}, { all: [6, 'keyword pageNum pageSize requestTime'] }],
  ['setGroupConfig', { config: '{"a": 1}' }, { all: ['B127', 'a'] }],
  ['updateGroupConfig', { config: '[1]' }, { all: ['B128', ''] }],
  ['getGroupConfigFromServer', {}, { all: ['B129', ''] }],
  ['removeGroupMembers', { groupMembers }, {
    c: [261, 'adminName from members'], d: ['A005', 'members'], n: ['B105', 'members nickName'],
  }],
  ['disbandGroup', { refused: true }, {
    c: [262, 'from name'], d: ['A006', ''], n: ['B106', 'nickName'],
  }],
  ['leaveGroup', {}, { c: [266, 'from name'], d: ['A004', ''], n: ['B10A', 'nickName'] }],
  ['applyToJoinGroup', {}, {
    c: [263, 'avatarUrl memberExtData name pubKey quarid vCard'],
    d: ['A003', 'memberExtData nickName pubKey qrCodeTs'],
    n: ['B107', 'memberExtData nickName pubKey qrCodeTs remark'],
  }],
];

const SERVICE_QUERIES = ['A007', 'A008', 'B12A', 'B126', 'B129'];

for (const [domain, gateway] of [
  ['one.test', 'gateway'],
  ['two.test', 'gateway2'],
]) {
  test(`each operation takes the form of its kind of group to ${gateway}`, async (t) => {
    const world = await World.start(t);
    const { service } = world;
    await service.call('router.move', { domain, gateway });
    const [ann] = await world.loggedIn('ann@one.test', BOB);

    for (const kind of ['c', 'd', 'n']) {
      const group = await Group.create(world, kind, ann, { domain });
      for (const [name, { refused, ...params }, forms] of OPERATIONS) {
        const form = forms.all ?? (kind in forms ? forms[kind] : forms.c);
        const what = `${name} in kind ${kind}`;
        if (!form) {
          assert.equal((await group.cmd(ann, name, params)).code, -1, what);
          continue;
        }
        const [code, keys] = form;
        const typed = typeof code === 'string';
        const match = typed ? { json: { type: code } } : { space: 2, command: code };
        await service.call('gateway.frames.clear');
        if (refused) await service.call('gateway.fault', { kind: 'answer', code: 403, match });
        const answer = await group.cmd(ann, name, params);
        if (refused) assert.equal(answer.code, 403, what);

        const [frame] = await service.call('gateway.frames', match);
        assert.ok(frame, `${what} sent no ${code}: ${JSON.stringify(answer)}`);
        const implied = typed ? ['quarid', TYPED_KEYS[code[0]]] : ['groupQuarid'];
        assert.deepEqual(
          Object.keys(frame.json.body ?? frame.json.query).sort(),
          [...implied, ...keys.split(' ').filter(Boolean)].sort(),
          what,
        );
        const abroad = gateway !== 'gateway';
        assert.deepEqual(
          [frame.gateway, frame.short, frame.loggedIn],
          [gateway, abroad, !abroad],
          what,
        );
        if (!typed) continue;
        const receiver = SERVICE_QUERIES.includes(code) ? `a.group@${domain}` : group.address;
        assert.deepEqual(
          [frame.command, frame.encryptType, frame.receiver],
          [0x3000, 4, receiver],
          what,
        );
      }
    }
  });
}
