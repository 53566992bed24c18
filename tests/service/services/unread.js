'use strict';
// The unread count of each session, of single chats and of groups.
//
//   const heard = context.use('unread').raise(owner, { from: peer }); // Or { groupQuarid }.
//   unread.withdraw(owner, { from: peer }, heard); // The message no longer counts.
//   unread.forget(owner, { groupQuarid });          // A member left: nothing so far counts.

const SYNC_SPACE = 3;
const [SESSION_UNREAD, CLEAR_UNREAD] = [2, 4];
const EVENT_UNREAD_CLEAR = -1;

module.exports = (context) => {
  const gateway = context.use('gateway');
  const events = context.use('events');
  const accounts = new Map();
  // When each owner last read each session, on a clock that also marks arrivals.
  const readMarks = new Map();
  const markKey = (owner, { from, groupQuarid }) => `${owner} ${groupQuarid ?? from}`;
  let clock = 0;
  const isRead = (owner, session, mark) => mark <= (readMarks.get(markKey(owner, session)) ?? 0);

  function countOf(owner, { from, groupQuarid }) {
    if (!accounts.has(owner)) accounts.set(owner, new Map());
    const counts = accounts.get(owner);
    const peer = groupQuarid ?? from;
    if (!counts.has(peer)) counts.set(peer, { from, groupQuarid, unread: 0 });
    return counts.get(peer);
  }

  // Copies: an answer that is held back says what was counted when the request came.
  const countsOf = ({ sender }) =>
    gateway.ok([...(accounts.get(sender)?.values() ?? [])].map((count) => ({ ...count })));
  gateway.on(SYNC_SPACE, SESSION_UNREAD, countsOf, { body: 'any' });
  gateway.on(SYNC_SPACE, CLEAR_UNREAD, ({ sender, connection, json: { body } }) => {
    countOf(sender, body).unread = 0;
    readMarks.set(markKey(sender, body), ++clock);
    events.publish(sender, { ...body, eventType: EVENT_UNREAD_CLEAR }, { except: connection });
  });

  return {
    /** Answers the mark of what arrived. */
    raise: (owner, session) => {
      countOf(owner, session).unread++;
      return ++clock;
    },
    // A mark for something that arrives now; it is read once the owner clears the session after.
    tick: () => ++clock,
    isRead,
    // Nothing that came before counts any more, nor can a withdrawal of it lower a later count.
    forget: (owner, session) => {
      const count = accounts.get(owner)?.get(session.groupQuarid ?? session.from);
      if (count) count.unread = 0;
      readMarks.set(markKey(owner, session), ++clock);
    },
    // A message that is revoked or deleted before its owner read it is no longer counted.
    withdraw: (owner, session, heard) => {
      const count = countOf(owner, session);
      if (!isRead(owner, session, heard) && count.unread > 0) count.unread--;
    },
  };
};
