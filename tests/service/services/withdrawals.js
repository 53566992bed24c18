'use strict';
// Revoking, burning and deleting single-chat messages. A revoke or a burn comes once for each side,
// which the header's receiver names; one delete serves both sides.

const SINGLE_SPACE = 1;
const [DELETE, REVOKE, BURN, REVOKE_REPLY, DELETE_REPLY] = [4, 5, 6, 4102, 4103];

module.exports = (context) => {
  const gateway = context.use('gateway');
  const events = context.use('events');
  const mailboxes = context.use('mailboxes');
  const unread = context.use('unread');
  const { live, revoked, burned, deleted } = mailboxes.STATUS;

  /**
   * Changes the owner's copy, if there is one, and tells the owner's devices. Only the asking one
   * knows already: an engine serves several accounts on one connection, and the others are told.
   */
  function withdraw({ connection, sender, json: { body } }, owner, msgId, status, eventType) {
    const { from, to } = body;
    const session = mailboxes.sessionOf(owner, owner === from ? to : from);
    const copy = session.copies.get(msgId);
    if (!copy) return;
    // What the owner's count holds of it. A burn says that it was read, so it goes too.
    if (copy.heard && copy.status === live) {
      unread.withdraw(owner, { from: copy.from }, copy.heard);
    }
    mailboxes.setStatus(session, copy, status);
    copy.message = '';
    const except = owner === sender ? connection : undefined;
    events.publish(owner, { eventType, from, to, msgId }, { except });
  }

  for (const [command, actor, status, eventType] of [
    [REVOKE, 'from', revoked, 2],
    [REVOKE_REPLY, 'from', revoked, 19],
    [BURN, 'to', burned, 3],
  ]) {
    gateway.on(SINGLE_SPACE, command, (request) => {
      const { body } = request.json;
      if (body[actor] !== request.sender) return gateway.fail(400, 'not for this party to do');
      return withdraw(request, request.receiver, body.msgId, status, eventType);
    });
  }

  for (const [command, eventType] of [[DELETE, 4], [DELETE_REPLY, 20]]) {
    gateway.on(SINGLE_SPACE, command, (request) => {
      const { to, msgIds } = request.json.body;
      for (const owner of [to, request.sender]) {
        for (const msgId of msgIds) withdraw(request, owner, msgId, deleted, eventType);
      }
    });
  }
};
