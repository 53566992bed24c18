'use strict';
// What one stranger's message costs every later search is bounded as a whole, whatever its shape:
// each shape is compared with a plain text of 64 KiB, the largest that a search shows whole.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { compose } = require('./support/chat');
const { Group } = require('./support/groups');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const KIB = 1024;
const MIB = KIB * KIB;
const words = (tag, bytes) => `needle ${tag} `.padEnd(bytes, 'word ');

/** The contents, each with its own search word, of the shapes that a message may take. */
const SHAPES = {
  plain: { text: words('plain', 64 * KIB) },
  manyTexts: {
    text: 'needle many',
    ...Object.fromEntries(Array.from({ length: 170 }, (_, n) => [`s${n}`, 'x'.repeat(60_000)])),
  },
  longName: { text: 'needle key', ['k'.repeat(10 * MIB)]: 1 },
  deepTexts: { text: 'needle deep', list: Array.from({ length: 170 }, () => ({ t: 'y'.repeat(60_000) })) },
  emojiCut: { text: `needle emoji ${'👩‍👩‍👧'.repeat(40 * KIB)}` },
};

test("a stranger's message costs each search no more than a text of 64 KiB, whatever its shape", async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  for (const content of Object.values(SHAPES)) {
    const draft = await compose(eve, ann, '', { content });
    await eve.ok('sendMessage', draft);
    await ann.waitForEvent('onRecvMsg', { msgId: draft.msgId });
  }
  const answerOf = async (tag) => {
    const searchTxt = `"needle ${tag}"`;
    const text = await waitUntil(async () => {
      const answer = await ann.run((host, params) => host.command('searchMsg', params), { quarid: ann.address, searchTxt });
      return JSON.parse(answer).messages?.length === 1 && answer;
    }, `a hit for ${tag}`);
    return text;
  };
  const plain = (await answerOf('plain')).length;
  for (const [tag, shape] of [['many', 'manyTexts'], ['key', 'longName'], ['deep', 'deepTexts']]) {
    const answer = await answerOf(tag);
    assert.ok(answer.length <= 3 * plain, `${tag}: ${answer.length} bytes against ${plain}`);
    const [message] = JSON.parse(answer).messages;
    assert.equal(JSON.parse(message.content).text, SHAPES[shape].text, tag);
  }
  // Texts are cut where a character begins, here inside a sequence of joined emoji.
  const [message] = JSON.parse(await answerOf('emoji')).messages;
  const { text } = JSON.parse(message.content);
  assert.ok(SHAPES.emojiCut.text.startsWith(text) && Buffer.byteLength(text) > 60 * KIB, text.slice(-20));
});

test("a stranger's long group and member names cost each list and search no more than names of 64 KiB", async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const names = { short: words('short', 64 * KIB), long: words('long', 4 * MIB) };
  const groups = {};
  for (const [size, name] of Object.entries(names)) {
    const group = (groups[size] = await Group.create(world, 'd', eve, { id: size }));
    await group.admit(ann);
    await group.ok(eve, 'updateGroupCardInfo', { groupName: name });
  }
  await groups.long.ok(eve, 'updateMemberCardInfo', { memberName: names.long });
  const answer = (name, params) => ann.run((host, ...args) => host.command(...args), name, params);
  const listed = async () => JSON.parse(await answer('getGroupListFromLocal', { quarids: [ann.address] })).groupList ?? [];
  await waitUntil(async () => {
    const shown = (await listed()).map(({ groupName }) => groupName.slice(0, 12)).sort();
    return shown.join() === 'needle long ,needle short';
  }, 'the new names');
  // Every list shows a name's first 64 KiB, cut where a character begins; the group's info too.
  for (const { groupQuarid, groupName } of await listed()) {
    const whole = groupQuarid === groups.long.address ? names.long : names.short;
    assert.equal(groupName, whole.slice(0, 64 * KIB), groupQuarid);
  }
  const sessions = JSON.parse(await answer('getSessionList', { quarid: ann.address })).sessionList;
  for (const { title } of sessions) assert.ok(Buffer.byteLength(title) <= 64 * KIB, title.slice(0, 20));
  // Searches for either name answer alike.
  const sizes = {};
  for (const size of Object.keys(names)) {
    const searchTxt = `"needle ${size}"`;
    const groupHit = await waitUntil(async () => {
      const text = await answer('searchGroup', { quarid: ann.address, searchTxt });
      return JSON.parse(text).groups?.length === 1 && text;
    }, `the group of ${size}`);
    sizes[size] = groupHit.length;
  }
  assert.ok(sizes.long <= 3 * sizes.short, JSON.stringify(sizes));
  const memberHit = await waitUntil(async () => {
    const text = await answer('searchGMem', { quarid: ann.address, searchTxt: '"needle long"' });
    return JSON.parse(text).groupMembers?.length === 1 && text;
  }, 'the member');
  assert.ok(memberHit.length <= 3 * sizes.short, `${memberHit.length} against ${sizes.short}`);
});
