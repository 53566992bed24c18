'use strict';
// Every count of what is unread, on each of bob's two devices, against the drive's own record of
// what he has not read there. A row crosses a kind of chat with what happens in it, in a world of
// its own in which each device is a process of its own.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { announcedIds, hasAnnounced } = require('./support/announced');
const { messageRows, reply, say } = require('./support/chat');
const { Group } = require('./support/groups');
const topics = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const [SINGLE, TOPIC] = ['single', 'topic'];
// A kind of group whose address is in a domain that another gateway serves: 'c behind two.test'.
const BEHIND = ' behind ';
const COUNT_REQUEST = { space: 3, command: 2 };
const PULL = { space: 3, command: 9 };
// A pull takes its first page, then only the newest events; an event of no kind that the engine
// handles fills the log.
const [PULL_PAGE, PULL_GAP, UNHANDLED_EVENT] = [100, 300, 9999];

/** What ann sends bob in a chat of one kind, and which of his devices still count it. */
class Record {
  #unread = new Map(); // msgId -> the devices on which it is unread

  sent(msgId, devices) {
    this.#unread.set(msgId, new Set(devices));
  }

  /** The message no longer counts on these devices. */
  read(msgId, devices) {
    for (const device of devices) this.#unread.get(msgId)?.delete(device);
  }

  /** A device that comes new to the account has unread what `other` has. */
  adds(device, other) {
    for (const devices of this.#unread.values()) if (devices.has(other)) devices.add(device);
  }

  readAll(devices) {
    for (const msgId of this.#unread.keys()) this.read(msgId, devices);
  }

  /** What is unread on the device, but for the messages `leaving` out. */
  countOn(device, leaving = new Set()) {
    const unread = [...this.#unread].filter(([msgId, devices]) => devices.has(device) && !leaving.has(msgId));
    return unread.length;
  }
}

/**
 * Every count that an app may show for the session, and the session list's. A command that fails,
 * as while a device replays its way back into a group that it has no session of for a moment, gives
 * its answer in place of a count.
 */
async function countsOf(device, sessionId) {
  const quarid = device.address;
  const { sessionList = [] } = await device.cmd('getSessionList', { quarid });
  const count = async (name, params, member) => {
    const answer = await device.cmd(name, params);
    return answer?.code === 0 ? answer[member] : JSON.stringify(answer);
  };
  return {
    sessionList: sessionList.find((session) => session.sessionId === sessionId)?.unreadCount ?? 0,
    getUnreadCount: await count('getUnreadCount', { sessionId }, 'unreadCount'),
    getSessionUnreadCount: await count('getSessionUnreadCount', { sessionId }, 'unReadCount'),
    getTotalUnreadCount: await count('getTotalUnreadCount', { quarid }, 'totalUnreadCount'),
    getQuaridUnreadCount: await count('getQuaridUnreadCount', { quarid }, 'count'),
  };
}

/** A group's counts of the mentions of the own address: the session list's and the command's. */
async function mentionCountsOf(device, sessionId) {
  const { sessionList = [] } = await device.cmd('getSessionList', { quarid: device.address });
  const answer = await device.cmd('getSessionUnreadCount', { sessionId, atFlag: 1 });
  return {
    groupAtMsgCount: sessionList.find((session) => session.sessionId === sessionId)?.groupAtMsgCount ?? 0,
    'getSessionUnreadCount atFlag': answer?.code === 0 ? answer.unReadCount : JSON.stringify(answer),
  };
}

/** A topic's: its unread replies, and the account's count, which holds them. */
async function topicCountsOf(device, sessionId) {
  const { message } = await device.ok('getTopicMessage', { sessionId });
  const quarid = device.address;
  return {
    unreadReplyCount: message.unreadReplyCount,
    getQuaridUnreadCount: (await device.ok('getQuaridUnreadCount', { quarid })).count,
  };
}

const allEqual = (counts, value) => Object.fromEntries(Object.keys(counts).map((k) => [k, value]));

/**
 * The world of one row: ann, bob's phone and tablet, and a chat of `kind` between them. In a topic
 * that ann posted to bob, what she says is a reply.
 */
async function setUp(t, kindOfRow) {
  const [kind, domain] = kindOfRow.split(BEHIND);
  const world = await World.start(t);
  if (domain) await world.service.call('router.move', { domain });
  const [ann, phone] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const tablet = await world.secondDevice(phone);
  await tablet.login();
  const devices = [phone, tablet];
  const isGroup = kind !== SINGLE && kind !== TOPIC;
  const group = isGroup ? await Group.create(world, kind, ann, domain && { domain }) : null;
  if (group) await group.admit(phone);
  const topicId = kind === TOPIC ? await topics.post(ann, 'lunch?', { to: [phone] }) : null;
  if (topicId) {
    const posted = { message: { msgId: topicId } };
    await Promise.all(devices.map((device) => device.waitForEvent('onRecvNewTopicMessage', posted)));
  }
  const peer = group ?? topicId ?? ann;
  const sessionOf = (device) => device.sessionWith(peer);
  const annSession = group ? ann.sessionWith(group) : ann.sessionWith(topicId ?? phone);
  const record = new Record();
  // In a group, the texts that mention bob, unread on their own list.
  const mentions = new Record();
  const mentioning = new Set();

  const up = new Set(devices);
  const row = {
    world,
    group,
    topicId,
    ann,
    phone,
    tablet,
    devices,
    record,
    mentions,
    sessionOf,
    /** Ann sends a text, which every device that is up hears. Gives its id. */
    async send(text, fields = {}) {
      let msgId;
      if (group) msgId = (await group.say(ann, text, fields)).msgId;
      else if (topicId) msgId = await topics.reply(ann, topicId, text);
      else msgId = await say(ann, phone, text, fields);
      // A device that has just joined may fetch the group's history before the push comes: then
      // it announces the text as history, and the push that follows counts it.
      await Promise.all(
        [...up].map((device) => waitUntil(() => hasAnnounced(device, msgId), `${text} announced`)),
      );
      record.sent(msgId, devices);
      if (group && fields.atQuarids) {
        mentions.sent(msgId, devices);
        mentioning.add(msgId);
      }
      return msgId;
    },
    /** Ann sends a text that mentions bob. */
    mention(text) {
      return row.send(text, { atQuarids: phone.address });
    },
    /** Ann answers a message in its thread; a reply counts in the thread, not in the session. */
    async reply(parentMsgId, text) {
      if (!group) return reply(ann, phone, parentMsgId, text);
      const { code, msgId } = await group.say(ann, text, { parentMsgId });
      assert.equal(code, 0);
      return msgId;
    },
    async revoke(msgId) {
      await ann.ok(topicId ? 'revokeTopicReply' : 'revokeMessage', { sessionId: annSession, msgId });
      const revoked = topicId ? 'onTopicReplyRevoked' : 'onMsgRevoked';
      await Promise.all([...up].map((device) => device.waitForEvent(revoked, { msgId })));
      record.read(msgId, devices);
    },
    async stop(device) {
      await device.stop();
      up.delete(device);
    },
    /** Starts the device again and logs it in; `during(login)` runs while it logs in. */
    async start(device, during = async () => {}, { holes = false } = {}) {
      device.start();
      await device.init();
      const login = device.login({ holes });
      up.add(device);
      await during(login);
      await login;
    },
    /** Waits until the device's session count is the record's, then compares every count. */
    async expectCounts(why) {
      for (const device of devices) {
        const sessionId = sessionOf(device);
        const read = async () => {
          const counts = await (topicId ? topicCountsOf : countsOf)(device, sessionId);
          const expected = allEqual(counts, record.countOn(device));
          if (!group) return [counts, expected];
          // Without `atFlag`, the command counts what a page without it lists: no mentions.
          expected.getSessionUnreadCount = record.countOn(device, mentioning);
          if (row.countedByNumber?.has(device)) delete counts.getSessionUnreadCount;
          if (row.countedByNumber?.has(device)) delete expected.getSessionUnreadCount;
          const mentionCounts = await mentionCountsOf(device, sessionId);
          return [
            { ...counts, ...mentionCounts },
            { ...expected, ...allEqual(mentionCounts, mentions.countOn(device)) },
          ];
        };
        const agree = ([counts, expected]) =>
          Object.entries(counts).every(([name, count]) => count === expected[name]);
        await waitUntil(async () => agree(await read())).catch(() => {});
        const [counts, expected] = await read();
        assert.deepEqual(counts, expected, `${why}: ${device.name ?? ''} ${sessionId}`);
      }
    },
  };
  phone.name = 'phone';
  tablet.name = 'tablet';
  return row;
}

/** Events of no kind that the engine handles, kept for the device's pulls but not pushed. */
function fillLog(world, device, count) {
  const events = Array.from({ length: count }, () => ({ eventType: UNHANDLED_EVENT }));
  return world.service.call('events.publish', { address: device.address, events, push: false });
}

/** Lists the session's messages, as an app shows them, until the page has fetched these. */
function fetchHistory(device, sessionId, msgIds) {
  return waitUntil(async () => {
    const { msgList = [] } = await device.cmd('getMessageList', { sessionId, pageSize: 20 });
    const listed = msgList.map((text) => JSON.parse(text).msgId);
    return msgIds.every((msgId) => listed.includes(msgId));
  }, 'the history fetched');
}

// What happens to the chat, and what bob's devices must count afterwards.
const EVENTS = {
  async nothing(row) {
    for (const text of ['one', 'two', 'three']) await row.send(text);
  },

  async revoke(row) {
    const [, second] = [await row.send('one'), await row.send('two'), await row.send('three')];
    await row.revoke(second);
  },

  // The phone burns a message before it is read; the tablet hears of it and forgets it too.
  async 'a burn here'(row) {
    const { phone, tablet, record } = row;
    await row.send('one');
    const burned = await row.send('read once', { msgType: 1 });
    await phone.ok('burnMessage', { sessionId: row.sessionOf(phone), msgId: burned });
    await tablet.waitForEvent('onMsgBurned', { msgId: burned });
    record.read(burned, row.devices);
  },

  // A burned text is read: the server no longer counts it either, and what each device asks of the
  // server after a restart agrees.
  async 'a burn here, and a restart'(row) {
    await EVENTS['a burn here'](row);
    for (const device of row.devices) {
      await row.stop(device);
      await row.start(device);
    }
  },

  // The phone deletes a text before it is read. Where the delete reaches the tablet too, the
  // tablet forgets it as well.
  async 'a delete here'(row) {
    const { phone, tablet, record } = row;
    await row.send('one');
    const deleted = await row.send('deleted unread');
    await phone.ok('deleteMessage', { sessionId: row.sessionOf(phone), msgId: deleted });
    record.read(deleted, [phone]);
    const heard = await tablet.waitForEvent('onMsgDeleted', { msgId: deleted }, 2000).then(
      () => true,
      () => false,
    );
    if (heard) record.read(deleted, [tablet]);
  },

  async 'a reply, and a restart'(row) {
    const parent = await row.send('one');
    await row.reply(parent, 'an answer');
    await row.reply(parent, 'another');
    // Events come in order: once this is heard, so were the replies.
    await row.send('after the replies');
    await row.stop(row.phone);
    await row.start(row.phone);
  },

  async 'a blacklisted sender'(row) {
    const { phone, record } = row;
    await row.send('before');
    // The blacklist is the phone's alone: the tablet goes on counting.
    await phone.ok('setSessionBlackListStatus', { sessionId: row.sessionOf(phone), isBlacklist: 1 });
    const ignored = await row.send('while blacklisted');
    record.read(ignored, [phone]);
    await row.revoke(ignored);
  },

  // The server does not know of the blacklist: the count that the login asks for after a restart
  // holds what the phone stored read, and the phone counts only its rows.
  // A group keeps the bit in its contact, which reaches every device.
  async 'a blacklisted sender, and a restart'(row) {
    const { phone, record, group } = row;
    await row.send('before');
    const sessionId = row.sessionOf(phone);
    await phone.ok('setSessionBlackListStatus', { sessionId, isBlacklist: 1 });
    const blacklistedOn = group ? row.devices : [phone];
    for (const device of blacklistedOn) {
      const status = async () => (await device.ok('getSession', { sessionId })).status;
      await waitUntil(async () => ((await status()) & BLACKLISTED) !== 0, 'blacklisted');
    }
    const ignored = await row.send('while blacklisted');
    record.read(ignored, blacklistedOn);
    await row.expectCounts('blacklisted');
    await row.stop(phone);
    await row.start(phone);
  },

  // The phone stored what came under the blacklist read, and the server, which knows nothing of
  // the blacklist, still counts it: once the blacklist is lifted, a restart's count request must
  // not count those texts again.
  async 'a blacklisted sender, the blacklist lifted, and a restart'(row) {
    const { phone, record } = row;
    await row.send('before');
    const sessionId = row.sessionOf(phone);
    await phone.ok('setSessionBlackListStatus', { sessionId, isBlacklist: 1 });
    for (const text of ['while blacklisted', 'and another']) {
      record.read(await row.send(text), [phone]);
    }
    await phone.ok('setSessionBlackListStatus', { sessionId, isBlacklist: 0 });
    await row.expectCounts('the blacklist lifted');
    await row.stop(phone);
    await row.start(phone);
  },

  async 'a clear here'(row) {
    const { phone, tablet, record } = row;
    await row.send('one');
    await row.send('two');
    await phone.ok('clearUnreadCount', { sessionId: row.sessionOf(phone) });
    await tablet.waitForEvent('onSyncUnreadCount', { myQuarid: tablet.address });
    record.readAll(row.devices);
    await row.send('after the clear');
  },

  // Texts come live while the phone logs in, before its pull brings its own clear back. With a
  // restart between, the phone dies after they came, and the next login's pull brings the clear.
  ...Object.fromEntries(
    [false, true].map((restart) => [
      `a clear here, pulled back after newer texts came${restart ? ', with a restart between' : ''}`,
      async (row) => {
        const { world, phone, tablet, record } = row;
        await row.send('one');
        await row.send('two');
        await phone.ok('clearUnreadCount', { sessionId: row.sessionOf(phone) });
        await tablet.waitForEvent('onSyncUnreadCount', { myQuarid: tablet.address });
        record.readAll(row.devices);
        await row.stop(phone);
        const asked = { ...COUNT_REQUEST, sender: phone.address };
        const seen = (await world.service.call('gateway.frames', asked)).length;
        await world.service.call('gateway.fault', { kind: 'hold', match: asked });
        const textsDuringTheLogin = async () => {
          await world.service.call('gateway.frames.wait', { ...asked, count: seen + 1 });
          await row.send('after the clear');
          await row.send('and another');
        };
        if (!restart) {
          await row.start(phone, async () => {
            await textsDuringTheLogin();
            await world.service.call('gateway.release');
          });
          return;
        }
        phone.start();
        await phone.init();
        await phone.ok('login', { quarid: phone.address }); // Its sync waits for the count.
        await textsDuringTheLogin();
        await phone.kill();
        await world.service.call('gateway.release');
        await row.start(phone);
      },
    ]),
  ),

  // The server takes its count when the request comes (hold), or when its answer leaves (late).
  // Behind a gap, the pull leaves out the text that came while the phone was off, which the
  // server's count holds, and a page brings it later. (Where the server counts when the request
  // comes, a number alone cannot tell a text that crossed the request from one not stored here.)
  ...Object.fromEntries(
    ['hold', 'late'].flatMap((kind) =>
      (kind === 'late' ? [false, true] : [false]).map((gap) => [
        `an arrival during each count request (${kind})${gap ? ', behind a gap' : ''}`,
        async (row) => {
          const { world, phone } = row;
          await row.send('one');
          await row.stop(phone);
          if (gap) await fillLog(world, phone, PULL_PAGE);
          const missed = await row.send('while the phone was off');
          if (gap) await fillLog(world, phone, PULL_GAP);
          const asked = { ...COUNT_REQUEST, sender: phone.address };
          const requests = async () => (await world.service.call('gateway.frames', asked)).length;
          let seen = await requests();
          await world.service.call('gateway.fault', { kind, match: asked, times: -1 });
          await row.start(phone, async (login) => {
            let done = false;
            login.then(() => (done = true), () => (done = true));
            for (;;) {
              await waitUntil(async () => done || (await requests()) > seen);
              if (done) return;
              seen += 1;
              await row.send(`while count request ${seen} was on its way`);
              await world.service.call('gateway.release');
            }
          });
          if (gap) await fetchHistory(phone, row.sessionOf(phone), [missed]);
        },
      ]),
    ),
  ),

  async 'a text fetched before it arrives, and a restart between'(row) {
    const { world, phone } = row;
    await row.stop(phone);
    const msgId = await row.send('fetched first');
    // The phone's pull is held back while a page fetches the text as history; then the phone dies
    // and the next login's pull brings the text.
    const pull = { ...PULL, sender: phone.address };
    const seen = (await world.service.call('gateway.frames', pull)).length;
    await world.service.call('gateway.fault', { kind: 'hold', match: pull });
    phone.start();
    await phone.init();
    await phone.ok('login', { quarid: phone.address }); // Its sync is cut short.
    await world.service.call('gateway.frames.wait', { ...pull, count: seen + 1 });
    const sessionId = row.sessionOf(phone);
    const fetched = async () => {
      if (row.topicId) {
        const replies = await topics.repliesOf(phone, row.topicId, { pageSize: 20 });
        return replies.some((fetchedReply) => fetchedReply.msgId === msgId);
      }
      const { msgList = [] } = await phone.cmd('getMessageList', { sessionId, pageSize: 20 });
      return msgList.some((text) => JSON.parse(text).msgId === msgId);
    };
    await waitUntil(fetched);
    await phone.kill();
    await world.service.call('gateway.release');
    await row.start(phone);
  },

  // A device that logs in for the first time counts what the account has not read. Its pull
  // leaves out what is older than the newest events, so it finds the texts as history, here as the
  // app shows the session's messages.
  async 'a new device logs in'(row) {
    const { world, phone, devices, record } = row;
    await fillLog(world, phone, PULL_PAGE);
    const texts = [await row.send('one'), await row.send('two')];
    await fillLog(world, phone, PULL_GAP);
    const laptop = await world.secondDevice(phone);
    laptop.name = 'laptop';
    await laptop.login();
    devices.push(laptop);
    record.adds(laptop, phone);
    await fetchHistory(laptop, row.sessionOf(laptop), texts);
  },

  // The tablet clears the count while the phone's login pull, which brings a text that the clear
  // covers, is on its way: the push of the clear comes first.
  async 'a clear heard before the pull brings what it covers'(row) {
    const { world, phone, tablet, record } = row;
    await row.send('one');
    await row.stop(phone);
    await row.send('while the phone was off');
    const pull = { ...PULL, sender: phone.address };
    const seen = (await world.service.call('gateway.frames', pull)).length;
    await world.service.call('gateway.fault', { kind: 'hold', match: pull });
    await row.start(phone, async () => {
      await world.service.call('gateway.frames.wait', { ...pull, count: seen + 1 });
      await tablet.ok('clearUnreadCount', { sessionId: row.sessionOf(tablet) });
      record.readAll(row.devices);
      await phone.waitForEvent('onSyncUnreadCount', { myQuarid: phone.address });
      await world.service.call('gateway.release');
    });
    await row.send('after the clear');
  },

  // A gateway gives one text a number far ahead of its others; the phone is off while two more
  // come, numbered as before, and its login pull brings them.
  async 'a text numbered far ahead, then two while the phone was off'(row) {
    const { world, phone } = row;
    await world.service.call('events.misnumber', { address: phone.address, eventSeqId: 1e12 });
    await row.send('numbered far ahead');
    await row.stop(phone);
    const missed = [await row.send('while the phone was off'), await row.send('and another')];
    await row.start(phone);
    await waitUntil(() => missed.every((msgId) => hasAnnounced(phone, msgId)), 'the pull');
  },

  // The phone hears the tablet's clear with a number above those of the texts after it: far ahead
  // of the gateway's others, or a little ahead, as from a gateway whose numbers then went back.
  ...Object.fromEntries(
    [
      ['far ahead', () => 1e12],
      ['a little ahead', (given) => given + 50],
    ].map(([ahead, numberOf]) => [
      `a clear here numbered ${ahead} of the texts after it, and a restart`,
      async (row) => {
        const { world, phone, tablet, record } = row;
        await row.send('one');
        const given = (await world.service.call('events.log', { address: phone.address })).length;
        const eventSeqId = numberOf(given);
        await world.service.call('events.misnumber', { address: phone.address, eventSeqId });
        await tablet.ok('clearUnreadCount', { sessionId: row.sessionOf(tablet) });
        await phone.waitForEvent('onSyncUnreadCount', { myQuarid: phone.address });
        record.readAll(row.devices);
        await row.send('after the clear');
        await row.send('and another');
        await row.expectCounts('after the clear');
        await row.stop(phone);
        await row.start(phone);
      },
    ]),
  ),

  // The phone moves one of four unread texts to the trash; it counts nowhere there, after a
  // restart too.
  async 'an unread text trashed here, and a restart'(row) {
    const { phone, record } = row;
    const texts = [];
    for (const text of ['one', 'two', 'three', 'four']) texts.push(await row.send(text));
    const sessionId = row.sessionOf(phone);
    await phone.ok('setMessageToTrashCan', { sessionId, messageId: texts[1] });
    record.read(texts[1], [phone]);
    await row.expectCounts('trashed');
    await row.stop(phone);
    await row.start(phone);
  },

  async 'a restart'(row) {
    const { phone } = row;
    await row.send('one');
    await row.send('two');
    await row.stop(phone);
    await row.start(phone);
  },

  // While the phone is off, texts come, the tablet clears the count and ann takes one back, and a
  // text comes after. The phone's pull loses the page of the older texts and handles the clear and
  // the revoke behind it; the next pull, after a restart or a reconnect, brings the lost page, whose
  // texts the clear covers.
  ...Object.fromEntries(
    ['a restart', 'a reconnect'].map((between) => [
      `a clear and a revoke pulled past a page that never came, and ${between}`,
      async (row) => {
        const { world, phone, tablet, record } = row;
        await row.send('one');
        await row.stop(phone);
        const lostFrom = await fillLog(world, phone, PULL_PAGE);
        const older = await row.send('in the lost page');
        const revoked = await row.send('revoked in a later page');
        await fillLog(world, phone, PULL_PAGE);
        await tablet.ok('clearUnreadCount', { sessionId: row.sessionOf(tablet) });
        record.readAll(row.devices);
        await row.revoke(revoked);
        const after = await row.send('after the clear');
        const lost = { ...PULL, sender: phone.address, json: { query: { eventSeqId: lostFrom } } };
        // Lost each time it is asked for while this process runs, also when the engine asks again.
        await world.service.call('gateway.fault', { kind: 'drop', match: lost, times: -1 });
        await row.start(phone, undefined, { holes: true });
        // The lost page costs a request's whole time-out.
        await waitUntil(() => hasAnnounced(phone, after), 'the page behind the lost one', 120_000);
        assert.equal(hasAnnounced(phone, older), false, 'the page was lost');
        await row.expectCounts('the page lost');
        await world.service.call('gateway.fault.clear');
        if (between === 'a restart') {
          await row.stop(phone);
          await row.start(phone);
        } else {
          await world.service.call('gateway.close', { address: phone.address });
        }
        await waitUntil(() => hasAnnounced(phone, older), 'the lost page brought');
      },
    ]),
  ),
};

// What happens in a chat whose deletes reach every device of the account.
const DELETE_EVENTS = {
  async 'a delete here, and a restart'(row) {
    const { phone, tablet, record } = row;
    await row.send('one');
    const msgId = await row.send('deleted');
    await row.send('three');
    await phone.ok('deleteMessage', { sessionId: row.sessionOf(phone), msgId });
    await tablet.waitForEvent('onMsgDeleted', { msgId });
    record.read(msgId, row.devices);
    await row.stop(phone);
    await row.start(phone);
  },
};

/** Waits until each device has the group's session, or has none. */
async function expectInGroup(row, inIt) {
  const listed = (device) =>
    row.group.rows(device, 'Session').some((session) => (session.status & 4096) === 0);
  for (const device of row.devices) await waitUntil(async () => listed(device) === inIt);
}

// How bob's phone goes out of the group: it leaves, or ann removes it.
const DEPARTURES = {
  leave: (row) => row.group.ok(row.phone, 'leaveGroup'),
  removal: (row) =>
    row.group.ok(row.ann, 'removeGroupMembers', {
      groupMembers: [{ quarid: row.phone.address, memberName: 'Bob' }],
    }),
};

/** Ann says two texts, bob's phone goes out and is let in again, and ann says one more. */
async function leaveAndRejoin(row, whileAway = async () => {}, departure = DEPARTURES.leave) {
  const { group, phone, record } = row;
  await row.send('before the leave');
  await row.send('and another');
  await departure(row);
  await whileAway();
  await group.admit(phone);
  // What was said before the leave is not counted again once back.
  record.readAll(row.devices);
  await row.send('after the rejoin');
}

// What happens only to a group.
const GROUP_EVENTS = {
  async 'a leave and a rejoin, and a restart'(row) {
    const { phone, tablet } = row;
    await leaveAndRejoin(row, () => expectInGroup(row, false));
    await expectInGroup(row, true);
    await row.expectCounts('rejoined');
    for (const device of [phone, tablet]) {
      await row.stop(device);
      await row.start(device);
    }
  },

  // The tablet ends as one that saw both: it hears each text once, and counts what came after.
  async 'a leave and a rejoin while the tablet was off'(row) {
    const { tablet } = row;
    await row.stop(tablet);
    await leaveAndRejoin(row);
    await row.start(tablet);
    await expectInGroup(row, true);
    await row.expectCounts('the tablet back');
    await row.stop(tablet);
    await row.start(tablet);
    await row.send('after the restart');
    const times = new Map();
    for (const msgId of announcedIds(tablet)) times.set(msgId, (times.get(msgId) ?? 0) + 1);
    assert.deepEqual([...times].filter(([, count]) => count > 1), [], 'announced again');
  },

  // A device that logs in for the first time after the rejoin replays the departure, which takes
  // what came before it from the rows, and so from the count. Where its count requests fail, no
  // count from the server covers what the replay leaves.
  ...Object.fromEntries(
    [
      ['leave', 'fail'],
      ['leave', 'succeed'],
      ['removal', 'fail'],
    ].map(([departure, counts]) => [
      `a ${departure} and a rejoin, then a new device whose count requests ${counts}`,
      async (row) => {
        const { world, phone, devices, record } = row;
        await leaveAndRejoin(row, () => expectInGroup(row, false), DEPARTURES[departure]);
        await expectInGroup(row, true);
        const laptop = await world.secondDevice(phone);
        laptop.name = 'laptop';
        if (counts === 'fail') {
          const asked = { ...COUNT_REQUEST, sender: laptop.address };
          await world.service.call('gateway.fault', {
            kind: 'answer',
            match: asked,
            code: 500,
            times: -1,
          });
        }
        await laptop.login();
        devices.push(laptop);
        record.adds(laptop, phone);
      },
    ]),
  ),
};

/** The newest page of the session's mentions, which reads them on that device alone. */
async function readMentions(row, device) {
  const sessionId = row.sessionOf(device);
  await device.ok('getMessageList', { sessionId, pageSize: 20, atFlag: 1 });
  row.mentions.readAll([device]);
}

// What happens to the texts that mention bob in a group. A mention counts in the session too,
// until the session is cleared; read on its own list, it stays counted there.
const MENTION_EVENTS = {
  // The phone clears the group, whose mentions stay unread on their list, and a device that logs
  // in for the first time fetches the history.
  async 'mentions, a clear here, and a new device'(row) {
    const { world, phone, tablet, devices, record, mentions } = row;
    await fillLog(world, phone, PULL_PAGE);
    const before = [await row.mention('one'), await row.send('two'), await row.mention('three')];
    await phone.ok('clearUnreadCount', { sessionId: row.sessionOf(phone) });
    await tablet.waitForEvent('onSyncUnreadCount', { myQuarid: tablet.address });
    record.readAll(devices);
    const after = [await row.mention('after the clear'), await row.send('and another')];
    await fillLog(world, phone, PULL_GAP);
    await row.expectCounts('cleared');
    const laptop = await world.secondDevice(phone);
    laptop.name = 'laptop';
    await laptop.login();
    devices.push(laptop);
    record.adds(laptop, phone);
    // Of the mentions, the server counts only what came after the clear.
    mentions.sent(after[0], devices);
    await fetchHistory(laptop, row.sessionOf(laptop), [before[1], after[1]]);
    await readMentions(row, laptop);
    // The server's count says how many are unread, not which: the newest rows of the history that
    // the first page brought stand for it, before the page of mentions brings those with mentions.
    // Which of the laptop's rows are unread is then not known here, only how many.
    row.countedByNumber = new Set([laptop]);
  },

  // The phone reads the mentions on their list, and later clears the session.
  async 'mentions read on their list, then a clear'(row) {
    const { phone, tablet, devices, record } = row;
    await row.mention('one');
    await row.send('two');
    await row.mention('three');
    await readMentions(row, phone);
    await row.expectCounts('the mentions read');
    await phone.ok('clearUnreadCount', { sessionId: row.sessionOf(phone) });
    await tablet.waitForEvent('onSyncUnreadCount', { myQuarid: tablet.address });
    record.readAll(devices);
    await row.expectCounts('cleared');
    await row.mention('after the clear');
  },

  // Texts that come while the phone shows the session are read there, mentions too.
  async 'mentions while the session is on the screen, and a restart'(row) {
    const { phone, tablet, devices, record, mentions } = row;
    await row.mention('before');
    // Entering clears the session, on every device.
    await phone.ok('enterSession', { sessionId: row.sessionOf(phone) });
    await tablet.waitForEvent('onSyncUnreadCount', { myQuarid: tablet.address });
    record.readAll(devices);
    for (const text of ['while it is open', 'and another']) {
      const msgId = await row.mention(text);
      record.read(msgId, [phone]);
      mentions.read(msgId, [phone]);
    }
    record.read(await row.send('and one without'), [phone]);
    await row.expectCounts('the session on the screen');
    await row.stop(phone);
    await row.start(phone);
  },
};

const KINDS = [SINGLE, 'c', 'd', 'n'];
// A message to burn after reading is a single chat's. A lost page of a pull costs a request's whole
// time-out, and one kind of chat shows what its pages bring.
const KINDS_OF = {
  'a burn here': [SINGLE],
  'an unread text trashed here, and a restart': [SINGLE],
  'a burn here, and a restart': [SINGLE],
  'a text numbered far ahead, then two while the phone was off': [SINGLE],
  'a clear here numbered far ahead of the texts after it, and a restart': [SINGLE],
  'a clear here numbered a little ahead of the texts after it, and a restart': [SINGLE],
  'a clear and a revoke pulled past a page that never came, and a restart': [SINGLE],
  'a clear and a revoke pulled past a page that never came, and a reconnect': [SINGLE],
  'a blacklisted sender, the blacklist lifted, and a restart': [SINGLE],
};
const GROUP_KINDS = KINDS.filter((kind) => kind !== SINGLE);

// What a topic's replies go through.
const TOPIC_EVENTS = {
  ...Object.fromEntries(
    ['nothing', 'revoke', 'a restart', 'a text fetched before it arrives, and a restart between'].map(
      (event) => [event, EVENTS[event]],
    ),
  ),

  // The tablet replies while the phone is off; the phone lists the topics and logs in. The reply
  // is the account's own, and counts on neither device.
  async 'an own reply from the other device, listed before the login'(row) {
    const { phone, tablet, topicId } = row;
    await row.stop(phone);
    const msgId = await topics.reply(tablet, topicId, 'on my way');
    phone.start();
    await phone.init();
    await phone.ok('getTopicMessageListFromServer', { quarid: phone.address });
    await phone.login();
    await waitUntil(() => messageRows(phone, `msgId = '${msgId}'`).length === 1, 'the reply');
    assert.deepEqual(await topics.countersOf(phone, topicId), [1, 0]);
  },

  // The reply's push comes late: the phone has paged it in before.
  async 'a reply paged in before its push'(row) {
    const { world, ann, phone, topicId, devices, record } = row;
    await world.service.call('topics.options', { hold: true });
    const msgId = await topics.reply(ann, topicId, 'paged in first');
    const paged = async () =>
      (await topics.repliesOf(phone, topicId, { pageSize: 20 })).some((each) => each.msgId === msgId);
    await waitUntil(paged, 'the reply paged in');
    await world.service.call('topics.options', { hold: false });
    for (const { address } of devices) await world.service.call('events.release', { address });
    record.sent(msgId, devices);
  },
};

// A C- or N-group behind another gateway numbers its events there, and the account's gateway tells
// of a clear by a number of its own.
const CLEAR_EVENTS = Object.fromEntries(
  ['a clear here', 'a clear here, pulled back after newer texts came'].map((event) => [
    event,
    EVENTS[event],
  ]),
);

// What happens to a D-group behind another gateway: its texts reach each member as copies by the
// account's own gateway, and who left and came back by the group's.
const AWAY_EVENTS = {
  // Ann says a text while the phone is out of the group, which neither device is to hear. The
  // tablet logs in once the phone is back; with a kill, it dies once its login has asked for the
  // counts, and logs in again.
  ...Object.fromEntries(
    [false, true].map((kill) => [
      `a leave, a text while away and a rejoin while the tablet was off${kill ? ', killed mid-login' : ''}`,
      async (row) => {
        const { world, group, ann, tablet } = row;
        await row.stop(tablet);
        const out = () =>
          group.rows(row.phone, 'Session').every((session) => (session.status & 4096) !== 0);
        await leaveAndRejoin(row, async () => {
          await waitUntil(out, 'the phone out');
          assert.equal((await group.say(ann, 'while the phone was away')).code, 0);
        });
        if (kill) {
          const asked = { ...COUNT_REQUEST, sender: tablet.address };
          const seen = (await world.service.call('gateway.frames', asked)).length;
          tablet.start();
          await tablet.init();
          await tablet.ok('login', { quarid: tablet.address });
          await world.service.call('gateway.frames.wait', { ...asked, count: seen + 1 });
          await tablet.kill();
        }
        await row.start(tablet);
        await expectInGroup(row, true);
      },
    ]),
  ),
};

const TABLE = [
  [EVENTS, KINDS],
  [TOPIC_EVENTS, [TOPIC]],
  [CLEAR_EVENTS, ['c', 'n'].map((kind) => `${kind}${BEHIND}two.test`)],
  [DELETE_EVENTS, KINDS.filter((kind) => kind !== 'd')],
  [GROUP_EVENTS, GROUP_KINDS],
  [AWAY_EVENTS, [`d${BEHIND}two.test`]],
  [MENTION_EVENTS, ['c', 'n']],
];

for (const [events, kinds] of TABLE) {
  for (const [event, drive] of Object.entries(events)) {
    for (const kind of KINDS_OF[event] ?? kinds) {
      const name = `${kind} chat, ${event}: every count agrees on every device`;
      test(name, async (t) => {
        const row = await setUp(t, kind);
        await drive(row);
        await row.expectCounts(event);
      });
    }
  }
}

// The phone clears ann's chat again and again while a burst of her texts arrives: right after a
// clear, its count is never above the rows that count, and once the burst is in, every count is
// the rows'. A clear meets an arrival halfway through it only now and then: a count kept apart from
// its rows went above them within 200 rounds each time, and within 40 never.
test('single chat, clears against a burst of arrivals: no count above the rows', async (t) => {
  const ROUNDS = 200;
  const row = await setUp(t, SINGLE);
  const { ann, phone } = row;
  await row.send('before the burst');
  const sessionId = row.sessionOf(phone);
  const rowsOf = async () => (await phone.ok('getSessionUnreadCount', { sessionId })).unReadCount;
  const countOf = async () => (await phone.ok('getUnreadCount', { sessionId })).unreadCount;
  const sending = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    // Texts on their way as the clear runs.
    for (const n of [1, 2, 3]) sending.push(say(ann, phone, `round ${round}, text ${n}`));
    await phone.ok('clearUnreadCount', { sessionId });
    // Rows only rise between the two looks, so the count taken first is never above them.
    const count = await countOf();
    const rows = await rowsOf();
    assert.ok(count <= rows, `round ${round}: count ${count} above ${rows} rows`);
  }
  const sent = await Promise.all(sending);
  await waitUntil(() => sent.every((msgId) => hasAnnounced(phone, msgId)), 'the burst announced');
  for (const device of row.devices) {
    const id = row.sessionOf(device);
    const agree = async () => {
      const counts = await countsOf(device, id);
      return Object.values(counts).every((count) => count === counts.getSessionUnreadCount);
    };
    await waitUntil(agree).catch(() => {});
    const counts = await countsOf(device, id);
    assert.deepEqual(counts, allEqual(counts, counts.getSessionUnreadCount), device.name);
  }
});

// A file whose stored counts are not its rows', as an older release or a crash between a row's
// write and its count's left it: opening it sets every count to its rows, before any login could.
test('counts written wrong into the file: opening it counts the rows again', async (t) => {
  const world = await World.start(t);
  const [ann, phone] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const topicId = await topics.post(ann, 'lunch?', { to: [phone] });
  await phone.waitForEvent('onRecvNewTopicMessage', { message: { msgId: topicId } });
  const parent = await say(ann, phone, 'tell me');
  const replies = [await reply(ann, phone, parent, 'one'), await reply(ann, phone, parent, 'two')];
  await topics.reply(ann, topicId, 'at noon');
  const last = await say(ann, phone, 'and then');
  for (const msgId of [...replies, last]) await phone.waitForEvent('onRecvMsg', { msgId });

  const [sessionId, topicSession] = [phone.sessionWith(ann), phone.sessionWith(topicId)];
  const threadCount = async () => {
    const { msgList = [] } = await phone.cmd('getMessageList', { sessionId, pageSize: 20 });
    return msgList.map((text) => JSON.parse(text)).find((m) => m.msgId === parent)?.unreadReplyCount;
  };
  const everyCount = async () => ({
    session: await countsOf(phone, sessionId),
    thread: await threadCount(),
    topic: await topicCountsOf(phone, topicSession),
  });
  const settled = async () => {
    const { session, thread, topic } = await everyCount();
    return session.getSessionUnreadCount === 2 && thread === 2 && topic.unreadReplyCount === 1;
  };
  await waitUntil(settled, 'the texts counted');
  const counted = await everyCount();
  assert.deepEqual([counted.session.sessionList, counted.session.getUnreadCount], [2, 2]);

  await phone.stop();
  const parents = Array.from(
    { length: 10 },
    (_, shard) => `update Message${shard} set unreadReplyCount = 5 where msgId = '${parent}';`,
  );
  phone.query(`update Session set unreadCount = 11, groupAtMsgCount = 3
                 where sessionId in ('${sessionId}', '${topicSession}');
               update Topic set unreadReplyCount = 7 where sessionId = '${topicSession}';
               ${parents.join('')}`);
  phone.start();
  await phone.init();
  await phone.ok('initDB', { quarid: phone.address });
  assert.deepEqual(await everyCount(), counted);
});

// Replies count in their thread: at the parent message, or at the topic, whose count the account's
// total includes. Each device's thread count against the drive's record, as above.
const BLACKLISTED = 8;

/** The thread of a row: a message of ann's in a chat of `kind`, or a topic of hers to bob. */
async function threadOf(t, kind) {
  if (kind !== TOPIC) {
    const row = await setUp(t, kind);
    const parent = await row.send('tell me');
    const unreadIn = async (device) => {
      const sessionId = row.sessionOf(device);
      const { msgList = [] } = await device.cmd('getMessageList', { sessionId, pageSize: 20 });
      const found = msgList.map((text) => JSON.parse(text)).find((m) => m.msgId === parent);
      return found?.unreadReplyCount;
    };
    const answer = async (text) => {
      const msgId = await row.reply(parent, text);
      await Promise.all(row.devices.map((device) => device.waitForEvent('onRecvMsg', { msgId })));
      return msgId;
    };
    // A group keeps its blacklist bit in the group's contact, which reaches every device.
    const blacklistedOn = row.group ? row.devices : [row.phone];
    const record = new Record();
    return { ...row, sessionIn: row.sessionOf, unreadIn, answer, blacklistedOn, record };
  }
  // A topic's replies are what ann says in it.
  const row = await setUp(t, TOPIC);
  return {
    ...row,
    blacklistedOn: [row.phone],
    record: new Record(),
    sessionIn: row.sessionOf,
    async unreadIn(device) {
      const counts = await topicCountsOf(device, row.sessionOf(device));
      const { unreadReplyCount: unread, getQuaridUnreadCount: total } = counts;
      return total === unread ? unread : { unread, total };
    },
    answer: (text) => row.send(text),
  };
}

const THREAD_EVENTS = {
  // The phone deletes an unread reply. Where the delete reaches the tablet too, the tablet forgets
  // it as well.
  async 'a reply deleted here'(thread) {
    const { phone, tablet, record } = thread;
    record.sent(await thread.answer('kept'), thread.devices);
    const msgId = await thread.answer('deleted unread');
    record.sent(msgId, thread.devices);
    await phone.ok('deleteMessage', { sessionId: thread.sessionIn(phone), msgId });
    record.read(msgId, [phone]);
    const heard = await tablet.waitForEvent('onMsgDeleted', { msgId }, 2000).then(
      () => true,
      () => false,
    );
    if (heard) record.read(msgId, [tablet]);
  },

  // The phone blacklists the chat. What arrives on a device with the bit does not count there.
  async 'a reply from a blacklisted sender'(thread) {
    const { phone, record, blacklistedOn } = thread;
    record.sent(await thread.answer('before'), thread.devices);
    const sessionId = thread.sessionIn(phone);
    await phone.ok('setSessionBlackListStatus', { sessionId, isBlacklist: 1 });
    for (const device of blacklistedOn.filter((other) => other !== phone)) {
      const status = async () => (await device.ok('getSession', { sessionId })).status;
      await waitUntil(async () => ((await status()) & BLACKLISTED) !== 0, 'blacklisted');
    }
    const ignored = await thread.answer('while blacklisted');
    record.sent(ignored, thread.devices);
    record.read(ignored, blacklistedOn);
  },
};

// A topic's reply is deleted by a command of its own.
const THREAD_KINDS_OF = { 'a reply deleted here': KINDS };

for (const [event, drive] of Object.entries(THREAD_EVENTS)) {
  for (const kind of THREAD_KINDS_OF[event] ?? [...KINDS, TOPIC]) {
    test(`${kind} chat, ${event}: every thread count agrees on every device`, async (t) => {
      const thread = await threadOf(t, kind);
      await drive(thread);
      for (const device of thread.devices) {
        const expected = thread.record.countOn(device);
        await waitUntil(async () => (await thread.unreadIn(device)) === expected).catch(() => {});
        assert.deepEqual(await thread.unreadIn(device), expected, `${event}: ${device.name}`);
      }
    });
  }
}
