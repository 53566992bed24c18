'use strict';
// Steps of a single chat. `peer` is a User or an address.

const { waitUntil } = require('./wait');

const TEXT = 1;

/** Makes a text message, with any further `fields`, and gives the parameters that send it. */
async function compose(user, peer, text, fields) {
  const { msgId } = await user.cmd('createMessage', {
    from: user.address,
    to: peer.address ?? peer,
    chatType: 0,
    msgType: 0,
    bodyType: TEXT,
    content: { text },
    ...fields,
  });
  return { msgId, sessionId: user.sessionWith(peer) };
}

/** Sends a text message, which must succeed, and gives its id. */
async function say(user, peer, text, fields) {
  const draft = await compose(user, peer, text, fields);
  await user.ok('sendMessage', draft);
  return draft.msgId;
}

/** Sends a text as a reply to a message, which must succeed, and gives its id. */
async function reply(user, peer, parentMsgId, text, fields) {
  const draft = await compose(user, peer, text, { parentMsgId, ...fields });
  await user.ok('sendReplyMessage', draft);
  return draft.msgId;
}

/**
 * The messages that the user's engine has announced so far, live or as history that a fetch
 * brought: a member who has just joined may fetch a text before its push comes. Either way a
 * message is announced once.
 */
function announcedMessages(user) {
  const offline = user.events.named('onRecvOfflineMsgs');
  return [
    ...user.events.named('onRecvMsg'),
    ...offline.flatMap(({ msgList = [] }) => msgList.map((text) => JSON.parse(text))),
  ];
}

const announcedIds = (user) => announcedMessages(user).map(({ msgId }) => msgId);

/** The message as the user's engine announced it, live or as history; undefined before that. */
const announcedAs = (user, msgId) =>
  announcedMessages(user).find((message) => message.msgId === msgId);

const unreadOf = async (user, peer) =>
  (await user.ok('getUnreadCount', { sessionId: user.sessionWith(peer) })).unreadCount;

/** One page of "getMessageList", parsed; by default the newest 100 text messages. */
async function page(user, peer, query = { pageSize: 100, bodyType: [TEXT] }) {
  const answer = await user.cmd('getMessageList', { sessionId: user.sessionWith(peer), ...query });
  return (answer.msgList ?? []).map((text) => JSON.parse(text));
}

const textOf = (message) => JSON.parse(message.content).text;

/** The stored rows that fit `condition`, whichever of the ten tables holds them, in order. */
function messageRows(user, condition = 'true') {
  const tables = Array.from({ length: 10 }, (_, shard) => `select * from Message${shard}`);
  return user.query(`select * from (${tables.join(' union all ')}) where ${condition}
                     order by sessionId, seqId`);
}

/** These columns of one stored message, as a list. */
function columnsOf(user, msgId, ...columns) {
  const [row] = messageRows(user, `msgId = '${msgId}'`);
  return columns.map((column) => row[column]);
}

/** Waits until each of the users has had the event about the message. */
const allHear = (users, name, msgId) =>
  Promise.all(users.map((user) => user.waitForEvent(name, { msgId })));

/** Waits until each of the users has announced the message, live or as history. */
const allHeard = (users, msgId) =>
  Promise.all(
    users.map((user) => waitUntil(() => announcedAs(user, msgId), `${user.address} hears ${msgId}`)),
  );

module.exports = {
  TEXT,
  allHear,
  allHeard,
  announcedAs,
  announcedIds,
  columnsOf,
  compose,
  messageRows,
  page,
  reply,
  say,
  textOf,
  unreadOf,
};
