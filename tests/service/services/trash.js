'use strict';
// Each address's trash of single-chat messages. No event reports a change: devices ask for the list.
//
//   trash.clock {aheadMs}  The times of later changes run that far ahead of this machine's clock.

const SINGLE_SPACE = 1;
const [MOVE, RESTORE, DELETE, LIST] = [8192, 8193, 8194, 8196];

module.exports = (context) => {
  const gateway = context.use('gateway');
  const mailboxes = context.use('mailboxes');
  const { live, trashed, deleted } = mailboxes.STATUS;
  // Pages are cut by time, so no two entries may share one.
  let lastTime = Date.now() - 60_000;

  const trashOf = (owner) =>
    mailboxes
      .sessionsOf(owner)
      .flatMap((session) => [...session.copies.values()].map((copy) => ({ session, copy })))
      .filter(({ copy }) => copy.status === trashed);

  /** A request without "trashMails" means the whole trash. */
  function takeOut(status, { sender, json: { body } }) {
    const isNamed = (copy) => (mail) => ['from', 'to', 'msgId'].every((key) => mail[key] === copy[key]);
    for (const { session, copy } of trashOf(sender)) {
      if (body.trashMails?.some(isNamed(copy)) ?? true) mailboxes.setStatus(session, copy, status);
    }
  }

  gateway.on(SINGLE_SPACE, MOVE, ({ sender, json: { body } }) => {
    const session = mailboxes.sessionOf(sender, body.to);
    for (const copy of body.msgIds.flatMap((msgId) => session.copies.get(msgId) ?? [])) {
      mailboxes.setStatus(session, copy, trashed);
      copy.updateTime = ++lastTime;
    }
  });
  gateway.on(SINGLE_SPACE, RESTORE, (request) => takeOut(live, request));
  gateway.on(SINGLE_SPACE, DELETE, (request) => takeOut(deleted, request));
  gateway.on(SINGLE_SPACE, LIST, ({ sender, json: { query } }) => {
    const entries = trashOf(sender)
      .map(({ copy: { msgId, updateTime } }) => ({ msgId, updateTime }))
      .filter(({ updateTime }) => updateTime < query.timestamp)
      .sort((a, b) => b.updateTime - a.updateTime);
    return gateway.ok(entries.slice(0, query.pageSize));
  });
  context.control('trash.clock', ({ aheadMs }) => {
    lastTime = Math.max(lastTime, Date.now() + aheadMs);
  });
};
