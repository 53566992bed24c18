'use strict';
// Posting and reading topics. A topic is named by its id, whichever user looks at it.

const assert = require('node:assert/strict');

const TOPIC_CHAT = 2;
const TEXT_BODY = 1;

const addressesOf = (users) => users.map((user) => user.address ?? user);

async function prepare(user, text, members) {
  const message = { from: user.address, chatType: TOPIC_CHAT, bodyType: TEXT_BODY, msgType: 0 };
  return (await user.cmd('createMessage', { ...message, content: { text }, ...members })).msgId;
}

/** The parameters of "postTopicMessage" for a new post; "msgId" becomes the topic id. */
async function draftPost(user, text, { to = [], cc = [], title = 'Plans' }) {
  const msgId = await prepare(user, text);
  return { msgId, title, receivers: addressesOf(to), cc: addressesOf(cc) };
}

/** The parameters of "replyTopic" for a new reply. */
async function draftReply(user, topicId, text, members) {
  return { msgId: await prepare(user, text, { sessionId: user.sessionWith(topicId), ...members }) };
}

async function send(user, command, draft) {
  assert.deepEqual(await user.cmd(command, draft), { code: 0, desc: '' });
  return draft.msgId;
}

const post = async (user, ...args) => send(user, 'postTopicMessage', await draftPost(user, ...args));
const reply = async (user, ...args) => send(user, 'replyTopic', await draftReply(user, ...args));

const textOf = (message) => JSON.parse(message.content).text;

/** The topic's row in the user's database. */
function topicRow(user, topicId, columns = '*') {
  return user.query(`select ${columns} from Topic where sessionId = '${user.sessionWith(topicId)}'`)[0];
}

/** `[replyCount, unreadReplyCount]` */
async function countersOf(user, topicId) {
  const { message } = await user.ok('getTopicMessage', { sessionId: user.sessionWith(topicId) });
  return [message.replyCount, message.unreadReplyCount];
}

async function repliesOf(user, topicId, params) {
  const sessionId = user.sessionWith(topicId);
  return (await user.ok('getTopicReplys', { sessionId, ...params })).messages ?? [];
}

module.exports = { countersOf, draftPost, draftReply, post, repliesOf, reply, textOf, topicRow };
