'use strict';
// What one stranger's message or name costs every later search and list is bounded as a whole,
// whatever its shape: each shape is set against a plain text or a name of 64 KiB.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const shapes = require('./support/shapes');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const { KIB, MIB, SHAPES, answerText, namedGroups, searchHit, sendContent, words } = shapes;

// Its contents of a million values outgrow what ThreadSanitizer's process is given; the release
// and ASan runs cover it.
const heavy = { skip: process.env.LVRX_BUILD === 'tsan' && 'too heavy under ThreadSanitizer' };

test("a stranger's message costs each search no more than a text of 64 KiB, whatever its shape", heavy, async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  // Joined emoji, to be cut where a character begins; and a text that alone passes 64 KiB.
  const emoji = { text: `needle emoji ${'👩‍👩‍👧'.repeat(40 * KIB)}` };
  const longer = { text: words('longer', 100 * KIB) };
  for (const content of [...Object.values(SHAPES), emoji, longer]) await sendContent(eve, ann, content);
  const plain = (await searchHit(ann, 'plain')).length;
  for (const tag of Object.keys(SHAPES).filter((tag) => tag !== 'plain')) {
    const answer = await searchHit(ann, tag);
    assert.ok(answer.length <= 3 * plain, `${tag}: ${answer.length} bytes against ${plain}`);
    const [message] = JSON.parse(answer).messages;
    assert.equal(JSON.parse(message.content).text, SHAPES[tag].text, tag);
  }
  const [message] = JSON.parse(await searchHit(ann, 'emoji')).messages;
  const { text } = JSON.parse(message.content);
  assert.ok(emoji.text.startsWith(text) && Buffer.byteLength(text) > 60 * KIB, text.slice(-20));
  const [cut] = JSON.parse(await searchHit(ann, 'longer')).messages;
  assert.equal(JSON.parse(cut.content).text, longer.text.slice(0, 64 * KIB));
});

test("a stranger's long group and member names cost each list and search no more than names of 64 KiB", async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const names = { short: words('short', 64 * KIB), long: words('long', 4 * MIB) };
  const [, long] = await namedGroups(world, eve, ann, [names.short, names.long]);
  await long.ok(eve, 'updateMemberCardInfo', { memberName: names.long });
  const listed = async () => {
    const { groupList = [] } = JSON.parse(await answerText(ann, 'getGroupListFromLocal', { quarids: [ann.address] }));
    const { sessionList = [] } = JSON.parse(await answerText(ann, 'getSessionList', { quarid: ann.address }));
    const byAddress = (address) => (address === long.address ? names.long : names.short);
    return [
      ...groupList.map(({ groupQuarid, groupName }) => [groupName, byAddress(groupQuarid)]),
      ...sessionList.map(({ talkerQurid, title }) => [title, byAddress(talkerQurid)]),
    ];
  };
  await waitUntil(async () => {
    const shown = await listed();
    return shown.length === 4 && shown.every(([name]) => name.startsWith('needle'));
  }, 'the new names in both lists');
  // Every list shows a name's first 64 KiB, cut where a character begins.
  for (const [shown, whole] of await listed()) assert.ok(shown === whole.slice(0, 64 * KIB), shown.slice(0, 20));
  // Searches for either name answer alike.
  const hit = (command, searchTxt, list) =>
    waitUntil(async () => {
      const text = await answerText(ann, command, { quarid: ann.address, searchTxt });
      return JSON.parse(text)[list]?.length === 1 && text;
    }, `${command} for ${searchTxt}`);
  const shortHit = (await hit('searchGroup', '"needle short"', 'groups')).length;
  for (const [command, list] of [['searchGroup', 'groups'], ['searchGMem', 'groupMembers']]) {
    const { length } = await hit(command, '"needle long"', list);
    assert.ok(length <= 3 * shortHit, `${command}: ${length} bytes against ${shortHit}`);
  }
});
