'use strict';
// Steps of a single chat. `peer` is a User or an address.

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

module.exports = {
  TEXT,
  allHear,
  columnsOf,
  compose,
  messageRows,
  page,
  reply,
  say,
  textOf,
  unreadOf,
};
