'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { Group } = require('./support/groups');
const { post } = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

/** The list `key` of a search's answer, once it has `count` entries: indexing is asynchronous. */
async function found(user, command, searchTxt, key, count, more = {}) {
  const params = { quarid: user.address, quarids: [user.address], searchTxt, ...more };
  let list;
  await waitUntil(async () => {
    const answer = await user.cmd(command, params);
    list = (key === 'rList' ? answer.data[0] : answer)?.[key] || [];
    return list.length === count;
  }, `${count} results of ${command} for ${searchTxt}`);
  return list;
}

test('a conversation is found on both sides, and never logged', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const msgId = await say(ann, bob, "明天见, it's the Zanzibar plan");
  await bob.waitForEvent('onRecvMsg', { msgId });

  for (const user of [ann, bob]) {
    for (const text of ['天', '明天', 'anziba', "it's plan"]) {
      const [hit] = await found(user, 'searchMsg', text, 'messages', 1);
      assert.equal(hit.msgId, msgId);
    }
  }
  const elsewhere = { quarid: bob.address, searchTxt: '天', sessionId: bob.sessionWith('x@one.test') };
  assert.deepEqual(await bob.cmd('searchMsg', elsewhere), { code: -1, desc: '' });

  await bob.stop();
  assert.match(bob.logs(), /CommandSearchMsg quarid:bob@one.test code:0 rows:1/);
  assert.doesNotMatch(bob.logs() + bob.output(), /anziba/);
});

test('groups, members and topics are found as they arrive, a revoked text no longer', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  for (const kind of ['c', 'd', 'n']) await (await Group.create(world, kind, ann)).admit(bob);
  await found(ann, 'searchGroup', 'team', 'groups', 3);
  await found(ann, 'searchGMem', 'bob', 'groupMembers', 3);

  await post(ann, 'first post', { to: [bob], title: '周末' });
  const msgId = await say(ann, bob, 'regretted');
  for (const user of [ann, bob]) {
    await found(user, 'queryTopicInfos', 'zhoumo', 'rList', 1);
    await found(user, 'searchMsg', 'regret', 'messages', 1);
  }
  await ann.ok('revokeMessage', { sessionId: ann.sessionWith(bob), msgId });
  for (const user of [ann, bob]) await found(user, 'searchMsg', 'regret', 'messages', 0);
});

test('a deleted index is rebuilt, and every command finds its kind by pinyin', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test', 'zs@one.test');
  await ann.stop();
  const [me, name] = [`'${ann.address}'`, "'张三', 'zhang san'"];
  const [peer, group] = ['zs@one.test', 'd.team@one.test'];
  const session = ann.sessionWith(peer);
  ann.query(`
    insert into Contact(quarid, myQuarid, type, name, namePinyin) values ('${peer}', ${me}, 1, ${name});
    insert into BizCard(quarid, name, namePinyin) values (${me}, ${name});
    insert into Session(sessionId, myQuarid, talkerQuarid, title, titlePinyin, avatar)
      values ('${session}', ${me}, '${peer}', ${name}, 'own.png');
    insert into GroupInfo(groupQuarid, myQuarid, chatType, groupName, groupNamePinyin)
      values ('${group}', ${me}, 4, ${name});
    insert into GroupMember(groupQuarid, memberQuarid, memberName, memberNamePinYin)
      values ('${group}', '${peer}', ${name});
    insert into Topic(sessionId, myQuarid, title, titlePinyin) values ('${ann.sessionWith('t')}', ${me}, ${name});
    insert into Message0(sessionId, msgId, msgType, bodyType, content, ext) values
      ('${session}', 'file', 0, 14, '{"desc":"zhangsan.pdf"}', ''),
      ('${session}', 'mail', 0, 22, '', '{"extTitle":"To Zhang San"}')`);
  for (const file of fs.readdirSync(ann.sdkDir).filter((each) => each.startsWith('fts_'))) {
    fs.rmSync(path.join(ann.sdkDir, file));
  }
  await ann.restart();
  await ann.login();

  const one = async (command, key, more) => (await found(ann, command, 'zhangsan', key, 1, more))[0];
  for (const [command, key, member, value] of [
    ['searchSession', 'sessions', 'sessionId', session],
    ['searchContact', 'contacts', 'quarid', peer],
    ['searchCard', 'cards', 'name', '张三'],
    ['searchGroup', 'groups', 'groupQuarid', group],
    ['searchGMem', 'groupMembers', 'memberQuarid', peer],
    ['searchFile', 'messages', 'msgId', 'file'],
    ['searchEml', 'messages', 'msgId', 'mail'],
    ['queryTopicInfos', 'rList', 'type', 256],
  ]) {
    assert.equal((await one(command, key))[member], value, command);
  }

  // Contacts, groups and sessions without an avatar get their image's URL.
  const contact = await one('queryRelation', 'rList', { dataType: 16 });
  assert.match(contact.objData, /^\{"[^\n]*"张三"[^\n]*,"avatar":"http[^"]*zs[^"]*signature=[^"]*"\}$/);
  const byMember = await one('queryGroupInfos', 'rList');
  assert.equal(byMember.recordCnt, 1);
  assert.match(JSON.parse(byMember.objData).avatar, /^http.*d\.team/);
  assert.equal(JSON.parse((await one('querySessionRecords', 'rList')).objData).avatar, 'own.png');
  const ofType = await one('queryGroupInfosWithChatType', 'rList', { chatTypes: ['4'] });
  assert.match(JSON.parse(ofType).groupAvatarUrl, /^http.*d\.team/);
  await found(ann, 'queryGroupInfosWithChatType', '张', 'rList', 0, { chatTypes: ['5'] });
  await found(ann, 'queryRelation', '张', 'rList', 0);

  const refusal = await ann.cmd('queryTopicInfos', { quarids: [ann.address], searchTxt: 7 });
  assert.deepEqual(refusal, { code: -1, desc: 'searchTxt field error.' });
});

test('every search refuses a text above 2 KiB at once, and takes one at the limit', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const group = await Group.create(world, 'd', ann);
  await say(ann, bob, 'the Zanzibar plan');
  await found(ann, 'searchMsg', 'anziba'.padEnd(2048), 'messages', 1);

  const long = 'zhang san '.repeat(10_000);
  const refused = { code: 3, desc: 'searchTxt is longer than 2048 bytes' };
  const everyAccount = { quarids: [ann.address], dataType: 16, chatTypes: ['4'] };
  for (const command of [
    'searchSession', 'searchMsg', 'searchGroup', 'searchContact', 'searchCard', 'searchFile',
    'searchEml', 'searchGMem', 'queryRelation', 'querySessionRecords', 'queryGroupInfos',
    'queryGroupInfosWithChatType', 'queryTopicInfos',
  ]) {
    const params = { quarid: ann.address, sessionId: ann.sessionWith(bob), ...everyAccount };
    assert.deepEqual(await ann.cmd(command, { ...params, searchTxt: long }), refused, command);
  }
  const inGroup = { sender: ann.address, groupId: group.address, requestTime: 0 };
  assert.deepEqual(await ann.cmd('searchGroupMessages', { ...inGroup, query: long }), {
    ...refused,
    desc: 'query is longer than 2048 bytes',
  });
});
