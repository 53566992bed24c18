'use strict';
// Four people use the app for a few days, as a desktop app would: groups of each kind, restarts,
// a crash, a day away, a device that logs in late, a logout with a key backup restored, and a new
// device restored from a backup. The drive keeps its own record of what was done and, after each
// day, compares what every device shows with it.
//
// A day is a list of steps, each a row [step, ...arguments] of STEPS below.

const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');
const { announcedSoFar } = require('./support/announced');
const { TEXT, compose } = require('./support/chat');
const { Group, nameOf } = require('./support/groups');
const { isSuccess } = require('./support/user');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const PEOPLE = ['ann', 'bob', 'cat', 'dan'];
const ADDRESS = (name) => `${name}@one.test`;
const PAGE_SIZE = 3;
const MAX_HISTORY = 1000; // More would be a history that goes round in circles.
const REVOKED = 1;
const shownAs = (msgId, revoked) => `${msgId}${revoked ? ' revoked' : ''}`;
const PASSWORD = 'the backup password';
// Each text holds one of these; a search for the first finds those that hold it.
const WORDS = ['quokka', 'harbour', 'lantern'];
const SEARCHED = WORDS[0];

/** One engine of a person: its process, and what it announced over all of its runs. */
class Device {
  up = false;
  #heard = new Map();
  #news = new Set(); // What it announced as new: pushed while it was up.

  constructor(name, person, user) {
    Object.assign(this, { name, person, user });
  }

  async login() {
    await this.user.login();
    this.up = true;
  }

  /** Takes in what the running process has announced; call it before the process ends. */
  async harvest() {
    this.#heard = await this.heard();
    this.#news = await this.news();
    this.user.events.clear();
  }

  /** The messages that it announced as new, this run included. */
  async news() {
    const pushed = await this.user.eventsSoFar('onRecvMsg', ({ isOffline }) => !isOffline);
    return new Set([...this.#news, ...pushed.map(({ msgId }) => msgId)]);
  }

  /** How often each message was announced, this run included. */
  async heard() {
    const counts = new Map(this.#heard);
    for (const msgId of await announcedSoFar(this.user)) {
      counts.set(msgId, (counts.get(msgId) ?? 0) + 1);
    }
    return counts;
  }


  async stop() {
    await this.harvest();
    this.up = false;
    assert.deepEqual(await this.user.stop(), { code: 0, signal: null }, this.name);
  }

  async kill() {
    await this.harvest();
    this.up = false;
    await this.user.kill();
    assert.equal((await this.user.exited).signal, 'SIGKILL');
  }

  async start() {
    this.user.start();
    await this.user.init();
    await this.login();
  }
}

/** A single chat or a group, and what was said in it. */
class Chat {
  messages = [];

  constructor(name, kind, members, { group, admins = [], title = 'Team' } = {}) {
    Object.assign(this, { name, kind, group, title, members: new Set(members) });
    this.admins = new Set(admins);
  }

  /** The session peer for `person`. */
  peerOf(person) {
    if (this.group) return this.group.address;
    return ADDRESS([...this.members].find((member) => member !== person));
  }

  sessionOf(person) {
    return `${ADDRESS(person)}:${this.peerOf(person)}`;
  }

  get shown() {
    return this.messages.filter(({ state }) => state !== 'deleted');
  }
}

/** What the people did, and what each of their devices must therefore show. */
class Record {
  chats = new Map();
  devices = [];
  said = 0;
  // For each person and chat, how many of the chat's messages the person has read, and how many
  // of those that mention the person.
  #readUpTo = new Map();
  #mentionsReadUpTo = new Map();

  constructor(world) {
    this.world = world;
  }

  devicesOf(person) {
    return this.devices.filter((device) => device.person === person);
  }

  /** The person's first device that is up, by which the person acts. */
  deviceOf(person) {
    const device = this.devicesOf(person).find(({ up }) => up);
    assert.ok(device, `${person} has no device up`);
    return device;
  }

  chat(name) {
    assert.ok(this.chats.has(name), `no chat ${name}`);
    return this.chats.get(name);
  }

  chatsOf(person) {
    return [...this.chats.values()].filter(({ members }) => members.has(person));
  }

  read(person, chat) {
    this.#readUpTo.set(`${person} ${chat.name}`, chat.messages.length);
  }

  readMentions(person, chat) {
    this.#mentionsReadUpTo.set(`${person} ${chat.name}`, chat.messages.length);
  }

  mentionsOf(person, chat) {
    const from = this.#mentionsReadUpTo.get(`${person} ${chat.name}`) ?? 0;
    return chat.messages.slice(from).filter((m) => m.mentioned.has(person) && m.state === 'live')
      .length;
  }

  /** The person's unread messages in the chat; `withoutMentions` leaves out those that name anyone. */
  unreadOf(person, chat, withoutMentions = false) {
    const from = this.#readUpTo.get(`${person} ${chat.name}`) ?? 0;
    return chat.messages
      .slice(from)
      .filter((m) => m.from !== person && m.state === 'live')
      .filter((m) => !withoutMentions || m.mentioned.size === 0).length;
  }

  // What a device must show, in the form in which `viewOf` reads it.

  expectedView(person) {
    const chats = this.chatsOf(person).filter((chat) => chat.shown.length > 0);
    const latest = (chat) => Math.max(...chat.shown.map(({ order }) => order));
    chats.sort((a, b) => latest(b) - latest(a));
    const groups = this.chatsOf(person).filter(({ group }) => group);
    return {
      sessions: chats.map((chat) => ({
        sessionId: chat.sessionOf(person),
        lastMsgId: chat.shown.at(-1).msgId,
        unreadCount: this.unreadOf(person, chat),
        groupAtMsgCount: this.mentionsOf(person, chat),
        getUnreadCount: this.unreadOf(person, chat),
        getSessionUnreadCount: this.unreadOf(person, chat, true),
      })),
      // Nobody mutes a chat, and there are no topics.
      totals: Object.fromEntries(
        ['getTotalUnreadCount', 'getQuaridUnreadCount'].map((name) => [
          name,
          chats.reduce((sum, chat) => sum + this.unreadOf(person, chat), 0),
        ]),
      ),
      // Messages that mention somebody have a page of their own.
      histories: Object.fromEntries(
        chats.map((chat) => [
          chat.sessionOf(person),
          chat.shown
            .filter(({ mentioned }) => mentioned.size === 0)
            .map(({ msgId, state }) => shownAs(msgId, state === 'revoked')),
        ]),
      ),
      groups: Object.fromEntries(
        groups
          .sort((a, b) => a.group.address.localeCompare(b.group.address))
          .map(({ group, title, members, admins }) => [
            group.address,
            {
              name: title,
              members: [...members].map(ADDRESS).sort(),
              admins: [...admins].map(ADDRESS).sort(),
              count: members.size,
            },
          ]),
      ),
      found: this.chatsOf(person)
        .flatMap(({ messages }) => messages)
        .filter(({ state, text }) => state === 'live' && text.includes(SEARCHED))
        .map(({ msgId }) => msgId)
        .sort(),
    };
  }
}

/**
 * The texts, and what stands for a revoked one, of the newest page before `lastMsgId`, going back
 * until a page is empty: the whole history.
 */
async function historyOf(user, sessionId) {
  const shown = [];
  for (let lastMsgId = ''; shown.length < MAX_HISTORY; ) {
    const query = { sessionId, lastMsgId, pageSize: PAGE_SIZE };
    const { msgList = [] } = await user.cmd('getMessageList', query);
    if (msgList.length === 0) break;
    const page = msgList.map((text) => JSON.parse(text));
    const told = page.filter((m) => m.bodyType === TEXT || m.aliveStatus === REVOKED);
    shown.unshift(...told.map(({ msgId, aliveStatus }) => shownAs(msgId, aliveStatus === REVOKED)));
    lastMsgId = page[0].msgId;
  }
  return shown;
}

/** What the device shows, in the form of `Record.expectedView`. */
async function viewOf(device) {
  const { user } = device;
  const own = user.address;
  const { sessionList = [] } = await user.cmd('getSessionList', { quarid: own });
  const sessions = [];
  for (const { sessionId, lastMsgId, unreadCount, groupAtMsgCount } of sessionList) {
    const { unreadCount: counter } = await user.cmd('getUnreadCount', { sessionId });
    const { unReadCount: rows } = await user.cmd('getSessionUnreadCount', { sessionId });
    sessions.push({
      sessionId,
      lastMsgId,
      unreadCount,
      groupAtMsgCount,
      getUnreadCount: counter,
      getSessionUnreadCount: rows,
    });
  }
  const totals = {
    getTotalUnreadCount: (await user.cmd('getTotalUnreadCount', { quarid: own })).totalUnreadCount,
    getQuaridUnreadCount: (await user.cmd('getQuaridUnreadCount', { quarid: own })).count,
  };
  const histories = {};
  for (const { sessionId } of sessions) histories[sessionId] = await historyOf(user, sessionId);

  const { groupList } = (await user.cmd('getGroupListFromLocal', { quarids: [own] })) ?? {};
  const groups = {};
  const listed = [...(groupList ?? [])].sort((a, b) => a.groupQuarid.localeCompare(b.groupQuarid));
  for (const { groupQuarid, cuurNum } of listed) {
    const ask = { quarid: own, groupId: groupQuarid, groupQuarid };
    const info = await user.cmd('getGroupInfoFromLocal', ask);
    const { admins = [] } = await user.cmd('getAdminListFromLocal', ask);
    groups[groupQuarid] = {
      name: info.groupName,
      members: (info.groupMembers ?? []).map(({ quarid }) => quarid).sort(),
      admins: admins.map(({ quarid }) => quarid).sort(),
      count: cuurNum,
    };
  }
  const { messages = [] } = await user.cmd('searchMsg', { quarid: own, searchTxt: SEARCHED });
  return { sessions, totals, histories, groups, found: messages.map(({ msgId }) => msgId).sort() };
}

/** What came, from another device, while the device was up, and that it has not announced. */
async function unannounced(record, device) {
  const heard = await device.heard();
  return record
    .chatsOf(device.person)
    .flatMap(({ messages }) => messages)
    .filter(({ witnesses, msgId }) => witnesses.has(device) && !heard.has(msgId))
    .map(({ msgId, text }) => `${msgId} ${text}`);
}

/**
 * Waits until every device that is up has announced what came while it was up, and until it shows
 * what the record says; then fails on a difference. The announcements come first: asking for the
 * session list makes a device sync, which would bring a message that was never pushed to it.
 */
async function compare(record, day) {
  const devices = record.devices.filter(({ up }) => up);
  await Promise.all(
    devices.map(async (device) => {
      let missed;
      const heardAll = async () => (missed = await unannounced(record, device)).length === 0;
      await waitUntil(heardAll, `${device.name} on ${day}`).catch(() =>
        assert.deepEqual(missed, [], `${device.name} did not announce these on ${day}`),
      );

      const expected = record.expectedView(device.person);
      let seen;
      const agrees = async () => {
        seen = await viewOf(device);
        return JSON.stringify(seen) === JSON.stringify(expected);
      };
      await waitUntil(agrees, `${device.name} on ${day}`).catch(() =>
        assert.deepEqual(seen, expected, `${device.name} on ${day}`),
      );

      const heard = await device.heard();
      const twice = [...heard].filter(([, count]) => count > 1).map(([msgId]) => msgId);
      assert.deepEqual(twice, [], `${device.name} announced these again on ${day}`);
      // What came while it was down, or before it existed, is history. The gateway's copy of an
      // own message is no history to the device that sent it.
      const news = await device.news();
      const historyAsNew = record
        .chatsOf(device.person)
        .flatMap(({ messages }) => messages)
        .filter(({ witnesses, msgId }) => news.has(msgId) && !witnesses.has(device))
        .filter(({ sentBy }) => sentBy !== device)
        .map(({ msgId, text }) => `${msgId} ${text}`);
      assert.deepEqual(historyAsNew, [], `${device.name} announced history as new on ${day}`);
    }),
  );
}

// Steps. Each takes the record and its row's arguments.

async function say(record, person, chat, text, mentioned = []) {
  const device = record.deviceOf(person);
  const peer = chat.peerOf(person);
  const fields = { chatType: chat.group?.chatType ?? 0, atQuarids: mentioned.map(ADDRESS).join(',') };
  const params = await compose(device.user, peer, text, fields);
  const answer = await device.user.cmd('sendMessage', params);
  assert.ok(isSuccess(answer.code), `${person} to ${chat.name}: ${JSON.stringify(answer)}`);
  // Devices that are up when it is sent must announce it, except the one that sent it.
  const witnesses = new Set(
    [...chat.members]
      .flatMap((member) => record.devicesOf(member))
      .filter((each) => each.up && each !== device),
  );
  const order = ++record.said;
  const message = { msgId: params.msgId, from: person, text, state: 'live', order, witnesses };
  message.sentBy = device;
  chat.messages.push({ ...message, mentioned: new Set(mentioned) });
}

const STEPS = {
  /** Makes a group and brings the members in. */
  async group(record, creator, kind, id, members) {
    const admin = record.deviceOf(creator).user;
    const group = await Group.create(record.world, kind, admin, { id });
    const users = members.map((member) => record.deviceOf(member).user);
    await group.admit(...users);
    const chat = new Chat(id, kind, [creator, ...members], { group, admins: [creator] });
    record.chats.set(id, chat);
  },

  single(record, one, other) {
    record.chats.set(`${one}-${other}`, new Chat(`${one}-${other}`, 'single', [one, other]));
  },

  /** One text, which nobody answers before the day ends; it may mention some of the members. */
  say(record, person, name, mentioned) {
    const chat = record.chat(name);
    const word = WORDS[record.said % WORDS.length];
    return say(record, person, chat, `${word} ${record.said} last in ${name}`, mentioned);
  },

  /** Everyone who is up says something in each chat of two or more, in an order that turns. */
  async talk(record) {
    for (const chat of record.chats.values()) {
      const members = [...chat.members];
      if (members.length < 2) continue;
      const turn = record.said % members.length;
      for (const speaker of [...members.slice(turn), ...members.slice(0, turn)]) {
        if (!record.devicesOf(speaker).some(({ up }) => up)) continue;
        const word = WORDS[record.said % WORDS.length];
        await say(record, speaker, chat, `${word} ${record.said} from ${speaker} in ${chat.name}`);
      }
    }
  },

  /** The newest page of the messages that mention somebody, which reads them. */
  async readMentions(record, person, name) {
    const chat = record.chat(name);
    const { user } = record.deviceOf(person);
    await chat.group.ok(user, 'getMessageList', { pageSize: PAGE_SIZE, atFlag: 1 });
    record.readMentions(person, chat);
  },

  async read(record, person, name, deviceName) {
    const chat = record.chat(name);
    const named = record.devices.find((each) => each.name === deviceName);
    const device = named ?? record.deviceOf(person);
    await device.user.ok('clearUnreadCount', { sessionId: chat.sessionOf(person) });
    record.read(person, chat);
  },

  /** Revokes or deletes the person's latest message in the chat. */
  async withdraw(record, person, name, command) {
    const chat = record.chat(name);
    const isOwn = ({ from, state }) => from === person && state === 'live';
    const message = chat.messages.findLast(isOwn);
    const { user } = record.deviceOf(person);
    await user.ok(command, { sessionId: chat.sessionOf(person), msgId: message.msgId });
    message.state = command === 'revokeMessage' ? 'revoked' : 'deleted';
  },

  /** A person joins a group that has talked already: what was said before is history to them. */
  async join(record, person, name) {
    const chat = record.chat(name);
    await chat.group.admit(record.deviceOf(person).user);
    chat.members.add(person);
    record.read(person, chat);
  },

  async leave(record, person, name) {
    const chat = record.chat(name);
    await chat.group.ok(record.deviceOf(person).user, 'leaveGroup');
    chat.members.delete(person);
  },

  async remove(record, admin, name, person) {
    const chat = record.chat(name);
    const address = ADDRESS(person);
    const groupMembers = [{ quarid: address, memberName: nameOf({ address }) }];
    await chat.group.ok(record.deviceOf(admin).user, 'removeGroupMembers', { groupMembers });
    chat.members.delete(person);
  },

  async disband(record, admin, name) {
    const chat = record.chat(name);
    const { user } = record.deviceOf(admin);
    await chat.group.ok(user, 'disbandGroup', { name: nameOf(user) });
    record.chats.delete(name);
  },

  async rename(record, admin, name, title) {
    const chat = record.chat(name);
    await chat.group.ok(record.deviceOf(admin).user, 'updateGroupCardInfo', { groupName: title });
    chat.title = title;
  },

  /** The app is closed and opened again. */
  async restart(record, person) {
    const device = record.deviceOf(person);
    await device.stop();
    await device.start();
  },

  /** The process dies at once, as in a crash or a power cut, and the app is opened again. */
  async crash(record, person) {
    const device = record.deviceOf(person);
    await device.kill();
    await device.start();
  },

  /** Every device of the person is closed until `back`. */
  async away(record, person) {
    for (const device of record.devicesOf(person).filter(({ up }) => up)) await device.stop();
  },

  async back(record, person) {
    await record.devicesOf(person)[0].start();
  },

  /** Another device with the person's key store logs in for the first time. */
  async newDevice(record, person, name) {
    const first = record.devicesOf(person)[0].user;
    const device = new Device(name, person, await record.world.secondDevice(first));
    record.devices.push(device);
    await device.login();
  },

  /** The person backs the keys up, logs out, restores the backup and logs in again. */
  async logoutAndRestore(record, person) {
    const device = record.deviceOf(person);
    const { user } = device;
    const backup = { quarid: user.address, pwd: PASSWORD, backUpPath: user.folder };
    const { desc: filePath } = await user.ok('backupVkm', backup);
    await device.harvest();
    await user.ok('logout', { quarid: user.address });
    await user.waitForEvent('onLogoutResp');
    device.up = false;
    await user.ok('restoreVkm', { filePath, quarid: user.address, pwd: PASSWORD });
    await device.login();
  },

  /**
   * A new device, with nothing on it, gets the person's keys from a backup and logs in, so long
   * after that the service no longer keeps the events for it to pull.
   */
  async restoredDevice(record, person, name) {
    const { user } = record.deviceOf(person);
    const backUpPath = path.join(record.world.folder, `backup-${name}`);
    const backup = { quarid: user.address, pwd: PASSWORD, backUpPath };
    const { desc: filePath } = await user.ok('backupVkm', backup);
    const fresh = await record.world.initialised(user.address);
    await fresh.ok('restoreVkm', { filePath, quarid: user.address, pwd: PASSWORD });
    const device = new Device(name, person, fresh);
    record.devices.push(device);
    const match = { space: 3, command: 9, sender: user.address };
    const nothingKept = { code: 200, data: { events: [], lastEventSeqId: 0, maxEventSeqId: 0 } };
    const fault = { kind: 'answer', match, times: 1, payload: nothingKept };
    await record.world.service.call('gateway.fault', fault);
    await device.login();
  },
};

const DAYS = [
  [
    'the first day: groups of each kind, and everyone talks',
    [
      ['single', 'ann', 'bob'],
      ['single', 'bob', 'cat'],
      ['single', 'ann', 'dan'],
      ['group', 'ann', 'c', 'annc', ['bob', 'cat']],
      ['group', 'ann', 'n', 'annn', ['bob', 'cat', 'dan']],
      ['group', 'ann', 'd', 'annd', ['cat', 'dan']],
      ['group', 'bob', 'd', 'bobd', ['cat', 'dan']],
      ['group', 'bob', 'n', 'bobn', ['cat']],
      ['group', 'bob', 'c', 'bobc', ['cat']],
      ['talk'],
      ['read', 'dan', 'annd'],
      ['read', 'bob', 'ann-bob', 'bob.tablet'],
      ['say', 'bob', 'annc'],
      ['say', 'cat', 'annn', ['ann', 'dan']],
    ],
  ],
  [
    'the second day: one leaves, one is removed, a group is renamed, apps restart and crash',
    [
      ['leave', 'dan', 'annd'],
      ['remove', 'bob', 'bobd', 'cat'],
      ['rename', 'ann', 'annc', 'Crew'],
      ['rename', 'bob', 'bobc', 'Pals'],
      ['read', 'ann', 'ann-bob'],
      ['withdraw', 'bob', 'ann-bob', 'revokeMessage'],
      ['read', 'cat', 'bob-cat'],
      ['withdraw', 'bob', 'bob-cat', 'deleteMessage'],
      ['restart', 'dan'],
      ['restart', 'cat'],
      ['crash', 'ann'],
      ['talk'],
    ],
  ],
  [
    'the third day: dan is away, bob leaves a group, and a device of his first logs in',
    [
      ['away', 'dan'],
      ['leave', 'bob', 'annn'],
      ['talk'],
      ['newDevice', 'bob', 'bob.late'],
      ['read', 'cat', 'annc'],
      ['readMentions', 'ann', 'annn'],
      ['talk'],
      ['back', 'dan'],
    ],
  ],
  [
    'the fourth day: dan restores his keys after a logout; bob ends a group, gets a new device',
    [
      ['logoutAndRestore', 'dan'],
      ['disband', 'bob', 'bobn'],
      ['restoredDevice', 'bob', 'bob.new'],
      ['talk'],
    ],
  ],
  [
    'the fifth day: dan joins groups late, texts are taken back before anyone read them',
    [
      ['group', 'cat', 'c', 'catc', ['bob']],
      ['group', 'cat', 'n', 'catn', ['bob']],
      ['talk'],
      ['join', 'dan', 'catc'],
      ['join', 'dan', 'catn'],
      ['withdraw', 'ann', 'ann-dan', 'revokeMessage'],
      ['withdraw', 'ann', 'annc', 'revokeMessage'],
      ['withdraw', 'cat', 'catc', 'deleteMessage'],
      ['restart', 'dan'],
      ['restart', 'cat'],
      ['talk'],
    ],
  ],
  [
    'the sixth day: dan logs out and back in with his backup; cat and bob restart',
    [
      ['logoutAndRestore', 'dan'],
      ['restart', 'cat'],
      ['restart', 'bob'],
    ],
  ],
];

test('every device shows what happened, day after day', async (t) => {
  const world = await World.start(t);
  const record = new Record(world);
  const users = await world.loggedIn(...PEOPLE.map(ADDRESS));
  for (const [index, person] of PEOPLE.entries()) {
    const device = new Device(person, person, users[index]);
    device.up = true;
    record.devices.push(device);
  }
  const tablet = new Device('bob.tablet', 'bob', await world.secondDevice(users[1]));
  record.devices.push(tablet);
  await tablet.login();

  for (const [day, steps] of DAYS) {
    for (const [step, ...args] of steps) await STEPS[step](record, ...args);
    await compare(record, day);
  }
});
