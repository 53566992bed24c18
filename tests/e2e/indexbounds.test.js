'use strict';
// What one stranger's message or name costs every later search and list is bounded as a whole,
// whatever its shape: each shape is set against a plain text or a name of 64 KiB.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { encodeFrame } = require('../service/core/frames');
const { seal } = require('../service/crypto');
const { columnsOf } = require('./support/chat');
const { Group } = require('./support/groups');
const shapes = require('./support/shapes');
const { vCard } = require('./support/vcards');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const { KIB, MIB, SHAPES, answerText, namedGroups, searchHit, sendContent, words } = shapes;

const CARD = 4;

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
  const [short, long] = await namedGroups(world, eve, ann, [names.short, names.long]);
  await long.ok(eve, 'updateMemberCardInfo', { memberName: names.long });
  // The event of the new name shows its leading part, as the lists do.
  const renamed = await long.event(ann, 'onReceiveMemberNameUpdated', { quarid: eve.address });
  assert.equal(renamed.name, names.long.slice(0, 64 * KIB));
  // So does the notice of the group's new name, and the event that carries it.
  const { msg } = await long.event(ann, 'onReceiveGroupCardUpdated');
  const { attributedText } = JSON.parse(JSON.parse(msg).content);
  const shownName = attributedText.at(-1).content;
  assert.ok(shownName === names.long.slice(0, 64 * KIB), `${shownName.length} characters`);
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
  // A C-group is named by its card, which its index row keeps by the leading part as well; the
  // stored card is whole.
  const card = vCard(words('card', 4 * MIB), `NOTE:${words('note', 4 * MIB)}`);
  const carded = await Group.create(world, 'c', eve, { id: 'carded' });
  await carded.admit(ann);
  await carded.ok(eve, 'updateGroupCardInfo', { vcard: card });
  await carded.ok(ann, 'getGroupInfoFromServerWithoutMember', { status: 0 });
  const { length } = await hit('searchGroup', '"needle card"', 'groups');
  assert.ok(length <= 3 * shortHit, `searchGroup: ${length} bytes against ${shortHit}`);
  const rows = await answerText(ann, 'queryRelation', { quarids: [ann.address], searchTxt: '"needle card"', dataType: 4 });
  assert.ok(rows.length <= 3 * shortHit, `queryRelation: ${rows.length} bytes against ${shortHit}`);
  // The group list and the group's info show its card and note by their leading parts too.
  const { groupList } = JSON.parse(await answerText(ann, 'getGroupListFromLocal', { quarids: [ann.address] }));
  const entry = (group) => JSON.stringify(groupList.find(({ groupQuarid }) => groupQuarid === group.address)).length;
  assert.ok(entry(carded) <= 3 * entry(short), `group list: ${entry(carded)} bytes against ${entry(short)}`);
  const info = async (group) => (await answerText(ann, 'getGroupInfoFromLocal', group.params(ann))).length;
  const [cardedInfo, shortInfo] = [await info(carded), await info(short)];
  assert.ok(cardedInfo <= 3 * shortInfo, `group info: ${cardedInfo} bytes against ${shortInfo}`);
  assert.deepEqual(carded.rows(ann, 'GroupInfo').map(({ groupCard }) => groupCard), [card]);
});

test("a stranger's long contact name and a long card title cost each list and search no more than ones of 64 KiB", async (t) => {
  const world = await World.start(t);
  const [ann, bob, eve] = await world.loggedIn('ann@one.test', 'bob@one.test', 'eve@one.test');
  const names = { short: words('short', 64 * KIB), long: words('long', 4 * MIB) };
  const quarid = ann.address;
  // A stranger's card message names his contact; an own card may come back from the cloud so long.
  for (const [peer, name] of [[bob, names.short], [eve, names.long]]) {
    await sendContent(ann, peer, { text: 'hello' });
    await sendContent(peer, ann, { desc: peer.address, feedId: vCard(name) }, { bodyType: CARD });
    // The long one is kept here; its cloud copy is too large to deliver, and the answer says so.
    const { code } = await ann.cmd('createMyCard', { quarid, content: vCard(name, `TITLE:${name}`) });
    assert.equal(code, name === names.long ? 10006 : 0);
  }
  const whole = (name) => (name.startsWith('needle long') ? names.long : names.short);
  const lists = async () => ({
    contacts: (await ann.cmd('getContactList', { quarid }))?.contactList ?? [],
    sessions: (await ann.cmd('getSessionList', { quarid })).sessionList ?? [],
    cards: (await ann.cmd('getMyCardsFromLocal', { quarid })).cardList.filter(({ name }) => name.startsWith('needle')),
  });
  await waitUntil(async () => {
    const { contacts, sessions, cards } = await lists();
    const named = (entries, key) => entries.filter((entry) => entry[key].startsWith('needle')).length === 2;
    return named(contacts, 'name') && named(sessions, 'title') && cards.length === 2;
  }, 'both names in every list');
  // Every list shows no more than a name's first 64 KiB (a card's from its vCard's), and an entry
  // with a long name costs what a short one does.
  const shown = {
    contacts: ['name', 'namePinyin'],
    sessions: ['title', 'titlePinyin'],
    cards: ['name', 'namePinyin', 'title'],
  };
  for (const [list, entries] of Object.entries(await lists())) {
    const bytes = {};
    for (const entry of entries) {
      const key = shown[list][0];
      if (!entry[key].startsWith('needle')) continue;
      for (const member of shown[list]) assert.ok(Buffer.byteLength(entry[member]) <= 64 * KIB, `${list} ${member}`);
      const part = entry[key];
      assert.ok(whole(part).startsWith(part) && part.length > 60 * KIB, `${list} ${key}: ${part.length}`);
      bytes[entry[key].split(' ')[1]] = JSON.stringify(entry).length;
    }
    assert.ok(bytes.long <= 3 * bytes.short, `${list}: ${bytes.long} bytes against ${bytes.short}`);
  }
  // Searches for either name answer alike, and so do the index rows that they come from.
  const hit = (command, searchTxt, hits, params) =>
    waitUntil(async () => {
      const text = await answerText(ann, command, { quarid, quarids: [quarid], searchTxt, ...params });
      return hits(JSON.parse(text))?.length === 1 && text;
    }, `${command} for ${searchTxt}`);
  const rows = (answer) => answer.data?.[0]?.rList;
  // A contact's search keeps the hits whose name holds the text as it is written.
  for (const [command, hits, quote, params] of [
    ['searchContact', (answer) => answer.contacts, ''],
    ['searchCard', (answer) => answer.cards, '"'],
    ['queryRelation', rows, '"', { dataType: 16 }],
    ['queryRelation', rows, '"', { dataType: 32 }],
  ]) {
    const short = (await hit(command, `${quote}needle short${quote}`, hits, params)).length;
    const { length } = await hit(command, `${quote}needle long${quote}`, hits, params);
    assert.ok(length <= 3 * short, `${command} ${params?.dataType ?? ''}: ${length} bytes against ${short}`);
  }
  // The stored records keep the whole names.
  const [contact] = ann.query(`select length(name) as bytes from Contact where quarid = '${eve.address}'`);
  const [card] = ann.query(`select length(title) as bytes from BizCard where name like 'needle long%'`);
  assert.deepEqual([contact.bytes, card.bytes], [names.long.length, names.long.length]);
});

/** Delivers a text payload that `sender` wrote as she liked, with `fields`, to `receiver`. */
async function pushText(world, sender, receiver, msgId, seqId, fields) {
  const receiversKey = await world.service.call('keys.get', { address: receiver.address });
  const message = { from: sender.address, to: receiver.address, body_type: 1, ...fields };
  const payload = seal(receiversKey, Buffer.from(JSON.stringify(message)));
  const parties = { sender: sender.address, receiver: receiver.address };
  const frame = encodeFrame({ space: 1, command: 1, ...parties, encryptType: 4, payload });
  const carried = frame.toString('base64url');
  const event = { eventType: 0, from: sender.address, to: receiver.address, msgId, seqId, message: carried };
  await world.service.call('gateway.push', { address: receiver.address, payload: event });
  await receiver.waitForEvent('onRecvMsg', { msgId });
}

test("a stranger's long name and mentions cost each search no more than ones of 64 KiB", async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  // Eve writes her payload as she likes: a name that her header could never carry, and as long a
  // list of the addresses that she mentions.
  const names = { short: words('short', 64 * KIB), long: words('long', 4 * MIB) };
  for (const [msgId, nickName] of Object.entries(names)) {
    const content = JSON.stringify({ text: `needle ${msgId}` });
    await pushText(world, eve, ann, msgId, 50, { content, nickName, atQuarids: nickName });
  }
  const short = (await searchHit(ann, 'short')).length;
  const { length } = await searchHit(ann, 'long');
  assert.ok(length <= 3 * short, `${length} bytes against ${short}`);
  // The stored message keeps them whole.
  assert.deepEqual(columnsOf(ann, 'long', 'nickName', 'atQuarids'), [names.long, names.long]);
});

test("a number in a stranger's content that no double holds hides no message from search", async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  // JSON allows any number; JavaScript could not write these.
  const numbers = { large: '1e309', negative: '-1e400', nines: '9'.repeat(309), fits: '9'.repeat(308) };
  let seqId = 50;
  for (const [tag, number] of Object.entries(numbers)) {
    const content = `{"text":"needle ${tag} words","n":${number},"list":[${number}]}`;
    await pushText(world, eve, ann, tag, seqId++, { content });
  }
  for (const [tag, number] of Object.entries(numbers)) {
    const [message] = JSON.parse(await searchHit(ann, tag)).messages;
    assert.equal(message.content.replace(/\s/g, '').includes(`"n":${number}`), true, tag);
  }
});
