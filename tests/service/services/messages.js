'use strict';
// Single-chat messages and replies: sending, and fetching by page or by id. A message comes twice,
// encrypted for its receiver and for its sender; each copy is kept and pushed to its reader.
//
//   messages.copies  {owner, peer}  The owner's copies of that conversation.
//   messages.options {deliver}      While false, messages are kept but nobody gets an event.
//                    {hold}         While true, the receivers' events wait for `events.release`,
//                                   as pushes that come late: what is pushed meanwhile overtakes.
//   messages.send    {frame}        Takes a sender's frame (base64) as if it had come signed: a
//                                   hostile client's, which no engine would send.

const { decodeFrame } = require('../core/frames');
const { pageOf } = require('../core/pages');

const SINGLE_SPACE = 1;
const [SEND, SYNC, REPLY, SYNC_REPLIES, QUERY, REPLY_COUNTS] = [1, 3, 4101, 4104, 4105, 4106];
const RECEIVERS_COPY = 1;
const [BURN_AFTER_READING, NOTIFICATION] = [1, 2];
const EVENTS = { message: 0, burnAfterReading: 17, reply: 18 };

function eventOf({ status, type, message, ...copy }) {
  if (copy.parentMsgId) return { ...copy, type, message, eventType: EVENTS.reply };
  if (type === NOTIFICATION) return { ...copy, eventType: EVENTS.message }; // To be fetched.
  const eventType = type === BURN_AFTER_READING ? EVENTS.burnAfterReading : EVENTS.message;
  return { ...copy, message, eventType };
}

module.exports = (context) => {
  const gateway = context.use('gateway');
  const events = context.use('events');
  const mailboxes = context.use('mailboxes');
  const unread = context.use('unread');
  const options = { deliver: true, hold: false };

  function send({ sender, extraData, frame, connection }) {
    const envelope = JSON.parse(extraData);
    const { from, to, msgId, type, parentMsgId, storeType, sessionExtData } = envelope;
    if (from !== sender) return gateway.fail(400, 'not the sender');
    const forReceiver = storeType === RECEIVERS_COPY;
    const session = forReceiver ? mailboxes.sessionOf(to, from) : mailboxes.sessionOf(from, to);
    if (session.copies.has(msgId)) return gateway.fail(463, 'duplicate message');

    const copy = mailboxes.keep(session, envelope, frame);
    session.sessionExtData = sessionExtData;
    if (forReceiver && !parentMsgId && type !== NOTIFICATION) copy.heard = unread.raise(to, { from });
    if (options.deliver && forReceiver) events.publish(to, eventOf(copy), { hold: options.hold });
    if (options.deliver && !forReceiver) {
      // Not kept for pulls: a device that is offline finds it through the session list.
      gateway.push(from, { payload: eventOf(copy) }, connection);
    }
    return gateway.ok({ msgId, seqId: copy.seqId });
  }

  function syncPage({ sender, json: { query } }) {
    const thread = mailboxes.threadOf(mailboxes.sessionOf(sender, query.to), query.parentMsgId);
    return gateway.ok(pageOf(thread, query));
  }

  function namedCopies({ sender, json: { query } }) {
    const { copies } = mailboxes.sessionOf(sender, query.to);
    return query.msgIds.split(',').flatMap((msgId) => copies.get(msgId) ?? []);
  }

  // The payload is sealed for the receiver, and kept as it came.
  gateway.on(SINGLE_SPACE, SEND, send, { body: 'any' });
  gateway.on(SINGLE_SPACE, REPLY, send, { body: 'any' });
  gateway.on(SINGLE_SPACE, SYNC, syncPage);
  gateway.on(SINGLE_SPACE, SYNC_REPLIES, syncPage);
  gateway.on(SINGLE_SPACE, QUERY, (request) => gateway.ok(namedCopies(request)));
  gateway.on(SINGLE_SPACE, REPLY_COUNTS, (request) =>
    gateway.ok(namedCopies(request).map(({ msgId, replyCount = 0 }) => ({ msgId, replyCount }))),
  );

  context.control('messages.send', ({ frame }) => {
    const bytes = Buffer.from(frame, 'base64');
    return send({ ...decodeFrame(bytes), frame: bytes });
  });
  context.control('messages.options', (changes) => void Object.assign(options, changes));
  context.control('messages.copies', ({ owner, peer }) => [
    ...mailboxes.sessionOf(owner, peer).copies.values(),
  ]);
};
