'use strict';
// What happens to a group's messages once they are sent: revoking, deleting and counting them, and
// archiving the session.

const WITHDRAWALS = [
  { status: 'revoked', request: { c: 5, n: 'B005' }, tell: { c: 2, n: 'RB01F' } },
  { status: 'revoked', request: { n: 'B000' }, tell: { n: 'RB027' } },
  { status: 'revoked', request: { c: 273, n: 'B111' }, tell: { c: 19, n: 'RB022' } },
  { status: 'revoked', request: { c: 289, n: 'B121' }, tell: { c: 19, n: 'RB022' } },
  { status: 'deleted', request: { c: 4, n: 'B004' }, tell: { c: 4, n: 'RB020' } },
  { status: 'deleted', request: { c: 285, n: 'B11D' }, tell: { c: 45, n: 'RB025' } },
  { status: 'deleted', request: { c: 274, n: 'B112' }, tell: { c: 20, n: 'RB023' } },
  { status: 'deleted', request: { c: 290, n: 'B122' }, tell: { c: 20, n: 'RB023' } },
];
const BY_ARCHIVE_STATUS = [{ c: 28, n: 'RB015' }, { c: 27, n: 'RB014' }, {}];
const EVENT_REVOKED = 2;

module.exports = (context) => {
  const gateway = context.use('gateway');
  const events = context.use('events');
  const groups = context.use('groups');
  const link = context.use('grouplink');
  const mailboxes = context.use('mailboxes');
  const { STATUS } = mailboxes;
  const unread = context.use('unread');

  const names = (receivers, actor) =>
    receivers.some((address) => address.trim().toLowerCase() === actor.toLowerCase());

  const countLive = (group, fits) =>
    [...group.messages.values()].filter((item) => item.status === STATUS.live && fits(item)).length;

  for (const { status, request, tell } of WITHDRAWALS) {
    link.on(request, 'member', ({ group, actor, body }) => {
      for (const msgId of body.msgIds ?? [body.msgId]) {
        const item = group.messages.get(msgId);
        if (!item) continue;
        if (item.status === STATUS.live) {
          const session = { groupQuarid: group.address };
          for (const owner of item.counted ?? []) unread.withdraw(owner, session, item.heard);
        }
        Object.assign(item, { status: STATUS[status], message: '' });
        link.tell(group, groups.activeIn(group), tell, { msgId, quarid: actor });
      }
    });
  }

  link.on({ d: 'A00C' }, 'member', ({ group, body: { msgId } }) => {
    for (const to of groups.activeIn(group)) {
      const copy = mailboxes.sessionOf(to, group.address).copies.get(msgId);
      if (copy?.heard && copy.status === STATUS.live) {
        unread.withdraw(to, { from: group.address }, copy.heard);
      }
      events.publish(to, { eventType: EVENT_REVOKED, from: group.address, to, msgId });
    }
  });

  for (const request of [{ c: 275, n: 'B113' }, { c: 291, n: 'B123' }]) {
    link.on(request, 'member', ({ group, body: { msgIds } }) => {
      const ids = Array.isArray(msgIds) ? msgIds : msgIds.split(',');
      const repliesTo = (msgId) => countLive(group, (item) => item.parentMsgId === msgId);
      return gateway.ok(ids.map((msgId) => ({ msgId, replyCount: repliesTo(msgId) })));
    });
  }

  // The top-level messages that name the member and came after the member last read the group.
  link.on({ c: 283, n: 'B11B' }, 'member', ({ group, actor }) => {
    const session = { groupQuarid: group.address };
    const mentions = (item) =>
      item.at && !item.parentMsgId && names(item.receivers, actor) &&
      !unread.isRead(actor, session, item.heard);
    return gateway.ok({ msgCount: countLive(group, mentions) });
  });

  // The session list shows it; a D-group's session is archived as a single chat.
  link.on({ c: 277, n: 'B115' }, 'anybody', ({ group, actor, body }) => {
    group.archives.set(actor, body.archiveStatus);
    link.tell(group, [actor], BY_ARCHIVE_STATUS[body.archiveStatus], {});
  });
};
