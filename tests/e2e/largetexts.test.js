'use strict';
// A stranger's large texts: list answers stay texts of bounded size that say when they were cut,
// the receiver's memory stays bounded, and they arrive whole by every way that a message comes.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { Group } = require('./support/groups');
const { draftReply, post, topicRow } = require('./support/topics');
const { sanitizer } = require('./support/sanitizers');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const MIB = 2 ** 20;
const TEXTS = 8;
const TEXT_BYTES = 8 * MIB;
// How much of a text the index holds.
const INDEXED_BYTES = 64 * 1024;
// The answers' limit is 32 MiB of records, and the first record always goes in.
const MOST_ANSWER_BYTES = 32 * MIB + 2 * TEXT_BYTES;
// Freed blocks that the allocator kept held about 230 MiB above idle for good.
const MOST_RESIDENT_GROWTH_MIB = 96;

/** Runs in a user's process: the resident MiB after a full garbage collection. */
function residentAfterGc({ require }) {
  require('node:v8').setFlagsFromString('--expose-gc');
  require('node:vm').runInNewContext('gc')();
  return process.memoryUsage.rss() / 2 ** 20;
}

/** Runs in the receiver's process: each command's raw answer, its length, and memory afterwards. */
function answersAndMemory(host, commands) {
  const { readFileSync } = host.require('node:fs');
  const answers = commands.map(([name, params]) => {
    const text = host.command(name, params);
    return { name, type: typeof text, bytes: Buffer.byteLength(String(text)), parsed: JSON.parse(text) };
  });
  const status = readFileSync('/proc/self/status', 'utf8');
  const kib = (field) => Number(status.match(RegExp(`^${field}:\\s+(\\d+)`, 'm'))[1]);
  for (const answer of answers) {
    const list = answer.parsed.msgList ?? answer.parsed.messages ?? answer.parsed.data?.[0]?.rList ?? [];
    answer.parsed = { truncated: answer.parsed.truncated, count: list.length };
  }
  return { answers, peakMib: kib('VmHWM') / 1024, residentMib: kib('VmRSS') / 1024 };
}

// The threads do nothing with a large text that they do not with the small ones of other tests,
// and ThreadSanitizer takes minutes over these 40 MiB.
const skip = sanitizer?.name === 'tsan' && 'large texts take no other paths between threads';

test('large texts from a stranger give bounded list answers that say they were cut', { skip }, async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const idle = await ann.run(residentAfterGc);
  const texts = Array.from({ length: TEXTS }, (_, n) => `needle${n} needle ${'x'.repeat(TEXT_BYTES)}`);
  const ids = [];
  for (const text of texts) ids.push(await say(eve, ann, text));
  await ann.waitForEvent('onRecvMsg', { msgId: ids.at(-1) });
  // Sent back to back, they are announced whole and in the order they were sent. Compared without
  // assert.equal, which would print megabytes on a failure.
  const announced = (await ann.eventsSoFar('onRecvMsg')).filter((event) => ids.includes(event.msgId));
  assert.deepEqual(announced.map((event) => event.msgId), ids);
  announced.forEach((event, n) => assert.ok(JSON.parse(event.content).text === texts[n], `text ${n}`));

  const search = { quarid: ann.address, quarids: [ann.address], searchTxt: 'needle' };
  await waitUntil(async () => {
    const last = { ...search, searchTxt: `needle${TEXTS - 1}` };
    return (await ann.cmd('searchMsg', last)).messages?.length === 1;
  }, 'the last text indexed');

  const { answers, peakMib, residentMib } = await ann.run(answersAndMemory, [
    ['getMessageList', { sessionId: ann.sessionWith(eve), pageSize: 100 }],
    ['searchMsg', search],
    ['queryRelation', { ...search, dataType: 2 }],
  ]);
  const [list, ...searches] = answers;
  assert.equal(list.type, 'string');
  assert.ok(list.bytes <= MOST_ANSWER_BYTES, `${list.bytes} bytes`);
  assert.equal(list.parsed.truncated, true);
  assert.ok(list.parsed.count >= 1 && list.parsed.count < TEXTS, `${list.parsed.count} records`);
  // The index holds the leading part of each text alone, so a search shows them all.
  for (const { name, type, bytes, parsed } of searches) {
    assert.equal(type, 'string', name);
    assert.ok(bytes < TEXTS * 2 * INDEXED_BYTES, `${name}: ${bytes} bytes`);
    assert.deepEqual(parsed, { count: TEXTS }, name);
  }
  // A sanitizer's allocator keeps what is freed for a while, to catch late uses.
  if (sanitizer) return;
  assert.ok(peakMib < 1024, `peak ${peakMib} MiB`);
  assert.ok(residentMib < 400, `resident ${residentMib} MiB`);
  let resident;
  await waitUntil(async () => {
    resident = await ann.run(residentAfterGc);
    return resident - idle < MOST_RESIDENT_GROWTH_MIB;
  }, 'memory near idle again').catch((error) => {
    throw new Error(`${error.message}: ${resident} MiB against ${idle} MiB idle`);
  });
});

/**
 * Checks that `search(word)` gives what `expected` lists for each word, then again after `user`'s
 * index is deleted and rebuilt from the stored rows.
 */
async function foundBeforeAndAfterRebuild(user, search, expected) {
  const check = async (when) => {
    for (const [word, found] of expected) assert.deepEqual(await search(word), found, `${word}${when}`);
  };
  await check('');
  await user.stop();
  fs.rmSync(path.join(user.sdkDir, `fts_${user.address}.sqlite`));
  await user.restart();
  const [word, found] = expected[0];
  await waitUntil(async () => (await search(word)).length === found.length, 'the index rebuilt');
  await check(' after a rebuild');
}

/** Runs in a user's process: the texts of the messages that a search finds. */
function foundTexts(host, params) {
  const { messages = [] } = JSON.parse(host.command('searchMsg', params));
  return messages.map((message) => JSON.parse(message.content).text);
}

test('a long text is found by the words of its first 64 KiB, before and after a rebuild', async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  // Each word stands once, at the start, at the end of the first 64 KiB or beyond them; "é" is
  // two bytes that the bound falls between.
  const filler = (bytes) => 'x'.repeat(bytes);
  const sent = {
    whole: `wholestart ${filler(INDEXED_BYTES - 'wholestart '.length - ' wholeend'.length)} wholeend`,
    long: `longstart ${filler(INDEXED_BYTES - 'longstart '.length - ' longend'.length - 1)} longend` +
      `é beyond ${filler(MIB)} farbeyond`,
  };
  assert.equal(Buffer.byteLength(sent.whole), INDEXED_BYTES);
  const ids = {};
  for (const [name, text] of Object.entries(sent)) ids[name] = await say(eve, ann, text);
  await ann.waitForEvent('onRecvMsg', { msgId: ids.long });
  // What a search is to show of each text: the whole of one that fits, else its leading part
  // without the character that the bound cuts.
  const shown = { whole: sent.whole, long: sent.long.slice(0, sent.long.indexOf('é')) };
  const expected = [
    ['wholestart', ['whole']],
    ['wholeend', ['whole']],
    ['longstart', ['long']],
    ['longend', ['long']],
    ['beyond', []],
    ['farbeyond', []],
    ['xxxx', ['long', 'whole']],
  ];
  // Each text found by what it is, so that a failure does not print them.
  const nameOf = (text) => Object.keys(shown).find((name) => shown[name] === text) ?? `${text.length} bytes`;
  const search = async (searchTxt) =>
    (await ann.run(foundTexts, { quarid: ann.address, searchTxt })).map(nameOf).sort();
  await waitUntil(async () => (await search('longstart')).length === 1, 'the long text indexed');

  await foundBeforeAndAfterRebuild(ann, search, expected);
  const stored = JSON.parse((await ann.ok('getMessage', { sessionId: ann.sessionWith(eve), msgId: ids.long })).message);
  assert.ok(JSON.parse(stored.content).text === sent.long, 'the message itself is whole');
});

/** Runs in a user's process: the contents of the messages that a search finds, and its size. */
function foundContents(host, params) {
  const answer = host.command('searchMsg', params);
  const { messages = [] } = JSON.parse(answer);
  return { bytes: Buffer.byteLength(answer), contents: messages.map((message) => JSON.parse(message.content)) };
}

test('a long text nested in a content is kept to its first 64 KiB, as one at its root is', async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const long = (word) => `${word} ${'x'.repeat(MIB)} ${word}end`;
  const content = { text: 'nestedstart', quote: { text: long('inquote') }, parts: ['short', long('inlist')] };
  const msgId = await say(eve, ann, '', { content });
  await ann.waitForEvent('onRecvMsg', { msgId });
  const search = { quarid: ann.address, searchTxt: 'nestedstart' };
  let found;
  await waitUntil(async () => (found = await ann.run(foundContents, search)).contents.length === 1, 'the text indexed');
  const [shown] = found.contents;
  const leading = (text) => text.slice(0, INDEXED_BYTES);
  assert.ok(found.bytes < 4 * INDEXED_BYTES, `${found.bytes} bytes`);
  assert.equal(shown.text, content.text);
  assert.ok(shown.quote.text === leading(content.quote.text), `the quote shows ${shown.quote.text.length} bytes`);
  assert.ok(shown.parts[0] === 'short' && shown.parts[1] === leading(content.parts[1]), 'the list shows its leading parts');
  const stored = JSON.parse((await ann.ok('getMessage', { sessionId: ann.sessionWith(eve), msgId })).message);
  const kept = JSON.parse(stored.content);
  assert.ok(kept.quote.text === content.quote.text && kept.parts[1] === content.parts[1], 'the message itself is whole');
});

/** Runs in a user's process: the titles and texts of the topics that a topic query finds. */
function foundTopics(host, params) {
  const { data } = JSON.parse(host.command('queryTopicInfos', params));
  // An empty list may be the empty text.
  const records = data?.[0]?.rList || [];
  return records.map((record) => {
    const topic = JSON.parse(record.objData);
    return { title: topic.title, text: JSON.parse(topic.content).text };
  });
}

test('a long topic is found by the first 64 KiB of its title and shows that much of its texts', async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  // As for messages: each word once, at the start, at the end of the first 64 KiB or beyond them,
  // and "é" is two bytes that the bound falls between.
  const filler = (bytes) => 'x'.repeat(bytes);
  const fill = (word) => filler(INDEXED_BYTES - 2 * word.length - 'start  end'.length);
  const whole = (word) => `${word}start ${fill(word)} ${word}end`;
  const long = (word) =>
    `${word}start ${fill(word).slice(1)} ${word}endé ${word}beyond ${filler(MIB)} ${word}farbeyond`;
  const sent = {
    whole: { title: whole('whole'), text: whole('wholetext') },
    long: { title: long('long'), text: long('longtext') },
  };
  assert.equal(Buffer.byteLength(sent.whole.title), INDEXED_BYTES);
  const ids = {};
  for (const [name, { title, text }] of Object.entries(sent)) {
    ids[name] = await post(eve, text, { to: [ann], title });
  }
  await ann.waitForEvent('onRecvNewTopicMessage', { message: { msgId: ids.long } });
  const leading = (text) => text.slice(0, text.indexOf('é'));
  const shown = {
    whole: sent.whole,
    long: { title: leading(sent.long.title), text: leading(sent.long.text) },
  };
  const expected = [
    ['wholestart', ['whole']],
    ['wholeend', ['whole']],
    ['longstart', ['long']],
    ['longend', ['long']],
    ['longbeyond', []],
    ['longfarbeyond', []],
    ['longtextstart', []],
    ['xxxx', ['long', 'whole']],
  ];
  // Each topic named by what it shows, so that a failure does not print the texts.
  const nameOf = (topic) =>
    Object.keys(shown).find((name) => shown[name].title === topic.title && shown[name].text === topic.text) ??
    `${topic.title.length} and ${topic.text.length} bytes`;
  const search = async (searchTxt) =>
    (await ann.run(foundTopics, { quarids: [ann.address], searchTxt })).map(nameOf).sort();
  await waitUntil(async () => (await search('longstart')).length === 1, 'the long topic indexed');

  await foundBeforeAndAfterRebuild(ann, search, expected);
  const { message } = await ann.ok('getTopicMessage', { sessionId: ann.sessionWith(ids.long) });
  const { title } = topicRow(ann, ids.long, 'title');
  assert.ok(title === sent.long.title && JSON.parse(message.content).text === sent.long.text,
    'the topic itself is whole');
});

test('a long text arrives whole and is found by its words, whichever way it comes', { skip }, async (t) => {
  const world = await World.start(t);
  const [ann, eve] = await world.loggedIn('ann@one.test', 'eve@one.test');
  const groups = {};
  for (const kind of ['c', 'd', 'n']) {
    groups[kind] = await Group.create(world, kind, ann);
    await groups[kind].admit(eve);
  }
  const topicId = await post(ann, 'a topic', { to: [eve] });
  await eve.waitForEvent('onRecvNewTopicMessage', { message: { msgId: topicId } });
  // Above a mebibyte, the size from which a frame is opened in its turn and its text let go of.
  const textOf = (word) => `${word} ${'y'.repeat(2 * MIB)} ${word}end`;
  const inGroup = (kind) => async (word) => (await groups[kind].say(eve, textOf(word))).msgId;
  const heard = (name, key) => async (msgId) => (await ann.waitForEvent(name, { [key]: { msgId } }))[key];
  const message = (msgId) => ann.waitForEvent('onRecvMsg', { msgId });
  const ways = [
    { word: 'ingroupc', send: inGroup('c'), arrives: message, searched: true },
    { word: 'ingroupd', send: inGroup('d'), arrives: message, searched: true },
    { word: 'ingroupn', send: inGroup('n'), arrives: message, searched: true },
    {
      word: 'asreply',
      send: async (word) => {
        const draft = await draftReply(eve, topicId, textOf(word));
        await eve.ok('replyTopic', draft);
        return draft.msgId;
      },
      arrives: heard('onRecvTopicReply', 'reply'),
    },
    {
      word: 'astopic',
      send: (word) => post(eve, textOf(word), { to: [ann] }),
      arrives: heard('onRecvNewTopicMessage', 'message'),
    },
    // Sent while the receiver is away, and pulled when it logs in.
    { word: 'pulledsingle', send: (word) => say(eve, ann, textOf(word)), arrives: message, searched: true, away: true },
    { word: 'pulledgroupn', send: inGroup('n'), arrives: message, searched: true, away: true },
  ];
  for (const { word, send, arrives, searched, away } of ways) {
    if (away) await ann.stop();
    const msgId = await send(word);
    if (away) {
      await ann.restart();
      await ann.login();
    }
    const { content } = await arrives(msgId);
    assert.ok(JSON.parse(content).text === textOf(word), `${word}: the text arrives whole`);
    if (!searched) continue;
    const search = { quarid: ann.address, searchTxt: word };
    const found = async () => (await ann.cmd('searchMsg', search)).messages?.length === 1;
    await waitUntil(found, `${word} found`);
  }
});

test('a long last message of the session list is stored whole where it was not, and left whole where it was', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  // Its frame's text is far longer than the part that the list is first read with.
  const text = `first ${'z'.repeat(MIB)} last`;
  const msgId = await say(ann, bob, text);
  await bob.waitForEvent('onRecvMsg', { msgId });
  const sessionId = bob.sessionWith(ann);
  const shards = Array.from({ length: 10 }, (_, shard) => `select msgId, content from Message${shard}`);
  const storedText = (device) => {
    const [row] = device.query(`select content from (${shards.join(' union all ')}) where msgId = '${msgId}'`);
    return row && JSON.parse(row.content).text;
  };
  const listed = async (device) => {
    const { sessionList = [] } = await device.ok('getSessionList', { quarid: bob.address });
    return sessionList.find((session) => session.sessionId === sessionId)?.lastMsgId;
  };

  const tablet = await world.secondDevice(bob);
  await tablet.login();
  await waitUntil(() => storedText(tablet) === text, 'the new device stores the text whole');
  assert.equal(await listed(tablet), msgId);

  for (let sync = 0; sync < 2; sync++) {
    await bob.ok('getSessionListFromServer', { quarids: [bob.address], archived: -1 });
    await bob.waitForEvent('onSyncSessionList');
  }
  await bob.restart();
  await bob.login();
  await bob.waitForEvent('onSyncSessionList');
  assert.equal(storedText(bob), text);
  assert.equal(await listed(bob), msgId);
  assert.equal((await bob.eventsSoFar('onRecvMsg', { msgId })).length, 0, 'nothing is announced again');
});
