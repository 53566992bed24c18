'use strict';
// Three users talk while connections break, packets come twice and a process is killed.
// LVRX_SEED picks another course of events.

const assert = require('node:assert/strict');
const { createHash } = require('node:crypto');
const { test } = require('node:test');
const { TEXT, compose, messageRows, textOf } = require('./support/chat');
const { Group } = require('./support/groups');
const { isSuccess } = require('./support/user');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const SEED = process.env.LVRX_SEED ?? '1';
const ROUNDS = 15;
const WORDS = 'for your eyes only';
const SENT = 1;
const CONTACT_LIST = { space: 5, command: 3 };
const PULL = { space: 3, command: 9 };
const LOGIN = { space: 0, command: 101 };

/** A function that picks from a list, the same way for the same seed. */
function picker(seed) {
  let draws = 0;
  const draw = () => createHash('sha256').update(`${seed} ${draws++}`).digest().readUInt32BE();
  return (list) => list[draw() % list.length];
}

/** The users, their groups, and the messages that the service has accepted. */
class Conversation {
  accepted = [];
  pick = picker(SEED);
  #drafts = 0;

  constructor(service, users, groups) {
    Object.assign(this, { service, users, groups });
  }

  othersThan(user) {
    return this.users.filter((each) => each !== user);
  }

  /** A message to a user or a group. */
  async draft(from, to = this.pick([...this.othersThan(from), ...this.groups])) {
    const text = `${WORDS} ${++this.#drafts}`;
    const params = await compose(from, to, text, { chatType: to.chatType ?? 0 });
    const readers = to instanceof Group ? this.users : [from, to];
    return { from, to, text, params, readers };
  }

  /** Sends again until it works, as a user would. */
  async send(message) {
    const { from, params, text } = message;
    await waitUntil(async () => isSuccess((await from.cmd('sendMessage', params)).code), text);
    this.accepted.push(message);
    return params.msgId;
  }

  /** Sets a fault for the next such request of the user. */
  fault(user, kind, request) {
    return this.service.call('gateway.fault', { kind, match: { ...request, sender: user.address } });
  }

  disconnect({ address }) {
    return this.service.call('gateway.close', { address });
  }

  /** Whether the user has stored every accepted message. Asks no command, which might fetch it. */
  isComplete(user) {
    const stored = new Set(messageRows(user, `status = ${SENT}`).map(({ msgId }) => msgId));
    return this.readBy(user).every(({ params }) => stored.has(params.msgId));
  }

  readBy(user) {
    return this.accepted.filter(({ readers }) => readers.includes(user));
  }
}

// What may befall a message: each prepares the mishap for the send that follows.
const requestOf = ({ params }) => ({ packetId: params.msgId });
const ownCopy = { space: 1, command: 1, encryptType: 5 };
const MISHAPS = [
  ...['refuse', 'cut', 'duplicate', 'garble'].flatMap((kind) => [
    (talk, message) => talk.fault(message.from, kind, requestOf(message)),
    (talk, message) => talk.fault(message.from, kind, ownCopy),
  ]),
  // A reader is away, and perhaps its way back breaks too.
  ...[CONTACT_LIST, PULL, LOGIN].map((request) => async (talk, { readers }) => {
    const reader = talk.pick(readers);
    await talk.fault(reader, talk.pick(['refuse', 'cut', 'duplicate']), request);
    await talk.disconnect(reader);
  }),
  // An earlier message's event is pushed once more.
  async ({ service, pick }, { readers }) => {
    const { address } = pick(readers);
    const log = await service.call('events.log', { address });
    await service.call('gateway.push', { address, payload: pick(log.slice(-3)) });
  },
];

/** Kills a user during a send, then between a push and the pull, and then during that pull. */
async function killAndRevive(talk) {
  const { service, pick } = talk;
  const victim = pick(talk.users);
  const others = talk.othersThan(victim);
  const login = async () => {
    await victim.restart();
    await waitUntil(async () => isSuccess((await victim.cmd('login', { quarid: victim.address })).code));
  };

  await service.call('gateway.fault.clear');
  const interrupted = await talk.draft(victim);
  await talk.fault(victim, pick(['drop', 'lose']), requestOf(interrupted));
  const sending = talk.send(interrupted).catch(() => {});
  await service.call('gateway.frames.wait', requestOf(interrupted));
  await victim.kill();
  await sending;
  for (const to of [victim, victim, ...talk.groups, ...talk.groups]) {
    await talk.send(await talk.draft(pick(others), to));
  }

  await talk.fault(victim, 'drop', CONTACT_LIST);
  await login();
  for (const from of others) {
    const msgId = await talk.send(await talk.draft(from, victim));
    await victim.waitForEvent('onRecvMsg', { msgId });
  }
  await victim.kill();

  await service.call('gateway.fault.clear');
  await login();
  await victim.waitForEvent('onRecvMsg');
  await victim.kill();

  await login();
  await talk.send(interrupted);
}

test(`a conversation through mishaps converges and leaves no secret in a log (seed ${SEED})`, async (t) => {
  const world = await World.start(t);
  const users = await world.loggedIn('ann@one.test', 'bob@one.test', 'eve@one.test');
  const [ann, ...guests] = users;
  const groups = [];
  for (const kind of ['c', 'd', 'n']) {
    groups.push(await Group.create(world, kind, ann));
    await groups.at(-1).admit(...guests);
  }

  const talk = new Conversation(world.service, users, groups);
  const killRound = talk.pick([...Array(ROUNDS).keys()]);
  for (let round = 0; round < ROUNDS; round++) {
    if (round === killRound) await killAndRevive(talk);
    const messages = [];
    for (const user of users) messages.push(await talk.draft(user));
    for (const message of messages) await talk.pick(MISHAPS)(talk, message);
    await Promise.all(messages.map((message) => talk.send(message)));
  }

  for (const user of users) {
    // The comparison below says what is missing.
    await waitUntil(() => talk.isComplete(user)).catch(() => {});
    const heard = await user.eventsSoFar('onRecvMsg', ({ bodyType, from }) => bodyType === TEXT && from !== user.address);
    assert.deepEqual(await user.stop(), { code: 0, signal: null });

    const rows = messageRows(user, `bodyType = ${TEXT}`);
    assert.deepEqual(
      rows.map((row) => `${textOf(row)} ${row.sessionId} ${row.status}`).sort(),
      talk
        .readBy(user)
        .map(({ text, from, to }) => `${text} ${user.sessionWith(to === user ? from : to)} ${SENT}`)
        .sort(),
    );
    const announced = heard.map(textOf);
    assert.deepEqual(announced, [...new Set(announced)], `${user.address} heard a message twice`);
    for (const database of user.databases()) {
      assert.deepEqual(user.query('pragma integrity_check', database), [{ integrity_check: 'ok' }]);
    }
  }

  const { sharedKey } = groups[0].rows(ann, 'GroupInfo')[0];
  const signatures = (await world.service.call('gateway.frames')).map(({ signature }) => signature);
  const keys = users.flatMap((user) => user.keySecrets());
  const secrets = [WORDS, ann.config.key.login, sharedKey, ...keys, ...signatures.filter(Boolean)];
  for (const user of users) {
    const written = user.logs() + user.output();
    assert.match(written, /received msgId/);
    assert.deepEqual(secrets.filter((secret) => written.includes(secret)), []);
  }
});
