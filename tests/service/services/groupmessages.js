'use strict';
// Messages of groups. A C-group keeps the sender's whole frame and an N-group the payload's text.
// A D-group keeps nothing: it passes each message on to its members as a single-chat message.
//
// The top-level messages, those with mentions and the replies to each are numbered apart.

const { pageOf } = require('../core/pages');
const { groupDecrypt } = require('../crypto');

const [SEARCH, ROAMING_SESSIONS] = [6, 298];
const DUPLICATE = 463;
const EVENTS = { message: 0, reply: 18 };

const VIEWS = [
  { send: { c: 1, n: 'B001' }, sync: { c: 3, n: 'B003' }, tell: { c: 0, n: 'RB01E' } },
  { send: { c: 270, n: 'B10E' }, sync: { c: 271, n: 'B10F' }, tell: { c: 18, n: 'RB021' } },
  {
    send: { c: 282, n: 'B11A' },
    sync: { c: 284, n: 'B11C' },
    tell: { c: 44, n: 'RB024' },
    at: true,
  },
  {
    send: { c: 286, n: 'B11E' },
    sync: { c: 287, n: 'B11F' },
    tell: { c: 18, n: 'RB026' },
    at: true,
  },
];

const threadOf = (group, at = false, parentMsgId = '') =>
  [...group.messages.values()].filter((item) => item.at === at && item.parentMsgId === parentMsgId);

module.exports = (context) => {
  const gateway = context.use('gateway');
  const events = context.use('events');
  const groups = context.use('groups');
  const link = context.use('grouplink');
  const mailboxes = context.use('mailboxes');
  const unread = context.use('unread');

  function send({ at = false, tell }, { group, actor, body, request }) {
    const { msgId, type, parentMsgId } = body;
    if (group.messages.has(msgId)) return gateway.fail(DUPLICATE, 'duplicate message');
    const seqId = threadOf(group, at, parentMsgId).length + 1;
    const message = group.kind === 'c' ? request.frame.toString('base64url') : body.message;
    const item = { msgId, seqId, from: actor, type, parentMsgId, timestamp: groups.now(), message };
    const { receivers = [] } = body;
    const heard = unread.tick();
    const others = groups.others(group, actor);
    // Those whose count it raised.
    const counted = parentMsgId ? [] : others;
    const kept = { ...item, at, receivers, heard, counted, status: 0, content: body.message };
    group.messages.set(msgId, kept);
    counted.forEach((address) => unread.raise(address, { groupQuarid: group.address }));
    // The sender of an N-group's message learns its number only from the event; a C-group's
    // sender is told on its other devices.
    if (group.kind === 'c') link.tellAll(group, request, tell, item);
    else link.tell(group, groups.activeIn(group), tell, item);
    return gateway.ok({ msgId, seqId });
  }

  // What a member may page through: nothing that was sent while they were away.
  const seenBy = (address, group, ...thread) =>
    threadOf(group, ...thread).filter((item) => !groups.wasAwayAt(group, address, item.timestamp));

  for (const view of VIEWS) {
    link.on({ ...view.send, direct: true }, 'member', (call) => send(view, call));
    link.on(view.sync, 'member', ({ group, actor, body }) =>
      gateway.ok(pageOf(seenBy(actor, group, view.at, body.parentMsgId), body)),
    );
  }

  link.on({ d: 'A00B', direct: true }, 'member', ({ group, actor, body }) => {
    const from = group.address;
    for (const to of groups.activeIn(group)) {
      const frame = link.frameFor(from, to, body.msg);
      const copy = mailboxes.keep(mailboxes.sessionOf(to, from), { ...body, from, to }, frame);
      if (to !== actor && !body.parentMsgId) copy.heard = unread.raise(to, { from });
      events.publish(to, { ...copy, eventType: body.parentMsgId ? EVENTS.reply : EVENTS.message });
    }
  });

  // A D-group's messages are the copies in the asker's own session with the group.
  function keptFor(group, actor) {
    if (group.kind !== 'd') return group.messages;
    const session = mailboxes.sessionsOf(actor).find(({ peer }) => peer === group.address);
    return session?.copies ?? new Map();
  }

  for (const request of [
    { c: 269, n: 'B10D' },
    { c: 293, n: 'B125' },
  ]) {
    link.on({ ...request, dTakesC: true }, 'member', ({ group, actor, body: { msgIds } }) => {
      const ids = Array.isArray(msgIds) ? msgIds : msgIds.split(',');
      const kept = keptFor(group, actor);
      return gateway.ok(ids.flatMap((msgId) => kept.get(msgId) ?? []));
    });
  }

  link.on({ c: SEARCH }, 'member', ({ group, body: { keyword, pageNum, pageSize } }) => {
    const key = Buffer.from(group.sharedKey, 'base64url');
    const found = [...group.messages.values()]
      .filter(({ content }) => groupDecrypt(key, content).includes(keyword))
      .map(({ msgId }) => msgId);
    const list = found.slice((pageNum - 1) * pageSize, pageNum * pageSize);
    return gateway.ok({ pageNum, pageSize, total: found.length, list });
  });

  const sessionsOf = (address, kind, key) =>
    groups
      .of(address)
      .filter((group) => group.kind === kind && seenBy(address, group).length > 0)
      .map((group) => ({
        [key]: group.address,
        title: group.name,
        archiveStatus: group.archives.get(address) ?? 0,
        sharedKey: group.sharedKey,
        lastMsg: seenBy(address, group).at(-1),
      }));

  const listSessions = ({ sender }) => gateway.ok(sessionsOf(sender, 'c', 'to'));
  gateway.on(link.GROUP_SPACE, ROAMING_SESSIONS, listSessions, { body: 'any' });
  link.onRelayed({ type: 'B12C' }, (request) =>
    link.answer(request, 'B12C', gateway.ok(sessionsOf(request.sender, 'n', 'appQuarid'))),
  );
};
