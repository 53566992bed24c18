'use strict';
// What a stranger's message of each shape that once passed the index's bound costs: the answer of
// a search for it and the index that it leaves, each against the same for a plain text of 64 KiB;
// and the group list and the session list of an account in three groups whose names have 4 MiB,
// its contact list with three peers whose cards give names of 4 MiB, and its card list with three
// own cards whose names and titles have 4 MiB, against the same where they have 64 KiB.

const fs = require('node:fs');
const path = require('node:path');
const { KIB, MIB, SHAPES, answerText, namedGroups, searchHit, sendContent, words } = require('../tests/e2e/support/shapes');
const { vCard } = require('../tests/e2e/support/vcards');
const { waitUntil } = require('../tests/e2e/support/wait');
const { World } = require('../tests/e2e/support/world');
const { report } = require('./support/report');

const MESSAGES = 2;
const GROUPS = 3;
const CARD = 4;

/** The bytes of the user's index, once its process has ended. */
function indexBytes(user) {
  const prefix = `fts_${user.address}.sqlite`;
  const files = fs.readdirSync(user.sdkDir).filter((name) => name.startsWith(prefix));
  return files.reduce((sum, name) => sum + fs.statSync(path.join(user.sdkDir, name)).size, 0);
}

/** For each shape, the answer for a hit and the index of a receiver of its own. */
async function measureShapes(world, sender) {
  const figures = {};
  for (const [tag, content] of Object.entries(SHAPES)) {
    const [receiver] = await world.loggedIn(`${tag}@one.test`);
    for (let n = 0; n < MESSAGES; n++) await sendContent(sender, receiver, content);
    const answer = (await searchHit(receiver, tag, MESSAGES)).length / MESSAGES;
    await receiver.stop();
    figures[tag] = { answer, index: indexBytes(receiver) };
  }
  return figures;
}

/** Gives `member` contacts named by the cards of peers of their own, and own cards so named. */
async function namedCards(world, member, nameBytes) {
  const peers = await world.loggedIn(...Array.from({ length: GROUPS }, (_, n) => `peer${n}${member.address}`));
  for (const [n, peer] of peers.entries()) {
    const name = words(`contact${n}`, nameBytes);
    await sendContent(member, peer, { text: 'hello' });
    await sendContent(peer, member, { desc: peer.address, feedId: vCard(name) }, { bodyType: CARD });
    const card = words(`card${n}`, nameBytes);
    // The cloud's copy of all own cards outgrows one frame; the card stays stored here (10006).
    const created = await member.cmd('createMyCard', { quarid: member.address, content: vCard(card, `TITLE:${card}`) });
    if (!(created.cardId > 0 && [0, 10006].includes(created.code))) throw new Error(JSON.stringify(created));
  }
}

/** The bytes of the lists of an account in groups with such names, with contacts and cards so named. */
async function measureLists(world, admin, nameBytes) {
  const [member] = await world.loggedIn(`names${nameBytes}@one.test`);
  const names = Array.from({ length: GROUPS }, (_, n) => words(`group${n}`, nameBytes));
  await namedGroups(world, admin, member, names);
  await namedCards(world, member, nameBytes);
  const lists = {
    groups: ['getGroupListFromLocal', { quarids: [member.address] }],
    sessions: ['getSessionList', { quarid: member.address }],
    contacts: ['getContactList', { quarid: member.address }],
    cards: ['getMyCardsFromLocal', { quarid: member.address }],
  };
  // Once the member has every new name in every list.
  const renamed = (entries, name, tag) => entries?.filter((entry) => entry[name].startsWith(`needle ${tag}`)).length;
  await waitUntil(async () => {
    const { groupList } = JSON.parse(await answerText(member, ...lists.groups));
    const { sessionList } = JSON.parse(await answerText(member, ...lists.sessions));
    const { contactList } = JSON.parse(await answerText(member, ...lists.contacts));
    const { cardList } = JSON.parse(await answerText(member, ...lists.cards));
    return (
      renamed(groupList, 'groupName', 'group') === GROUPS &&
      renamed(sessionList, 'title', 'group') === GROUPS &&
      renamed(sessionList, 'title', 'contact') === GROUPS &&
      renamed(contactList, 'name', 'contact') === GROUPS &&
      renamed(cardList, 'name', 'card') === GROUPS
    );
  }, 'the new names');
  const bytes = {};
  for (const [name, [command, params]] of Object.entries(lists)) {
    bytes[name] = (await answerText(member, command, params)).length;
  }
  return bytes;
}

async function main() {
  const world = await World.start();
  try {
    const [eve] = await world.loggedIn('eve@one.test');
    const shapes = await measureShapes(world, eve);
    for (const tag of Object.keys(SHAPES).filter((tag) => tag !== 'plain')) {
      for (const figure of ['answer', 'index']) {
        const [value, floor] = [shapes[tag][figure], shapes.plain[figure]];
        report({ name: `shapes.${figure}.${tag}`, unit: 'bytes', value, floor, limit: 3 });
      }
    }
    const short = await measureLists(world, eve, 64 * KIB);
    const long = await measureLists(world, eve, 4 * MIB);
    for (const name of Object.keys(short)) {
      report({ name: `shapes.list.${name}`, unit: 'bytes', value: long[name], floor: short[name], limit: 3 });
    }
  } finally {
    await world.stop();
  }
}

main();
