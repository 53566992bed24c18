'use strict';
// What the gateway keeps of single chats; the commands are in messages.js, withdrawals.js, trash.js
// and sessions.js.
//
// Both parties share the numbers of a conversation, and of each reply thread in it, but each has a
// session of its own with its own copies:
//
//   session  {owner, peer, archiveStatus, sessionExtData, copies: Map by msgId}
//   copy     {msgId, seqId, from, to, type, timestamp, parentMsgId, status, message}
//
// A copy is also its item in a reply. `message` is the sender's whole frame, and `status` one of
// STATUS. A copy with replies also has `replyCount`, `lastReplyMsgId` and `lastReplyMsgTime`.

const STATUS = { live: 0, revoked: 1, burned: 2, trashed: 3, deleted: 4 };

function getOrAdd(map, key, make) {
  if (!map.has(key)) map.set(key, make());
  return map.get(key);
}

module.exports = () => {
  const accounts = new Map();
  const threads = new Map();

  const accountOf = (owner) => getOrAdd(accounts, owner, () => new Map());

  /** Made when missing. */
  const sessionOf = (owner, peer) =>
    getOrAdd(accountOf(owner), peer, () => ({
      owner,
      peer,
      archiveStatus: 0,
      sessionExtData: '',
      copies: new Map(),
    }));

  /** The number and time of a message; the second copy gets those of the first. */
  function numberOf({ from, to, parentMsgId, msgId }) {
    const key = JSON.stringify([[from, to].sort(), parentMsgId]);
    const thread = getOrAdd(threads, key, () => new Map());
    return getOrAdd(thread, msgId, () => ({ seqId: thread.size + 1, timestamp: Date.now() }));
  }

  /** The top-level copies or the replies to one, lowest number first. */
  const threadOf = (session, parentMsgId = '') =>
    [...session.copies.values()]
      .filter((copy) => copy.parentMsgId === parentMsgId)
      .sort((a, b) => a.seqId - b.seqId);

  function recountParent(session, { parentMsgId }) {
    const parent = session.copies.get(parentMsgId);
    if (!parent) return;
    const replies = threadOf(session, parentMsgId).filter(({ status }) => status === STATUS.live);
    const { msgId: lastReplyMsgId, timestamp: lastReplyMsgTime } = replies.at(-1) ?? {};
    Object.assign(parent, { replyCount: replies.length, lastReplyMsgId, lastReplyMsgTime });
  }

  return {
    STATUS,
    threadOf,
    sessionOf,
    sessionsOf: (owner) => [...accountOf(owner).values()],
    removeSession: (owner, peer) => void accountOf(owner).delete(peer),

    /** Numbers and keeps a copy, and answers it. */
    keep(session, { msgId, from, to, type, parentMsgId = '' }, frame) {
      const copy = { msgId, from, to, type, parentMsgId, status: 0 };
      Object.assign(copy, numberOf(copy), { message: frame.toString('base64url') });
      session.copies.set(msgId, copy);
      recountParent(session, copy);
      return copy;
    },

    setStatus(session, copy, status) {
      copy.status = status;
      recountParent(session, copy);
    },
  };
};
