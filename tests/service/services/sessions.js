'use strict';
// The list of an address's single chats, the latest first, and the changes to one of them.

const SINGLE_SPACE = 1;
const [DELETE, ARCHIVE, SET_EXT_DATA, ROAMING_SESSIONS] = [4100, 8197, 8200, 8201];
const [ARCHIVED, UNARCHIVED] = [33, 34];
const ANY_ARCHIVE_STATUS = -1;

module.exports = (context) => {
  const gateway = context.use('gateway');
  const events = context.use('events');
  const mailboxes = context.use('mailboxes');

  function itemOf(session) {
    const { peer: to, archiveStatus, sessionExtData } = session;
    return { to, archiveStatus, sessionExtData, lastMsg: mailboxes.threadOf(session).at(-1) };
  }

  gateway.on(SINGLE_SPACE, ROAMING_SESSIONS, ({ sender, json: { query } }) => {
    const isWanted = ({ lastMsg, archiveStatus }) =>
      lastMsg && [ANY_ARCHIVE_STATUS, archiveStatus].includes(query.archiveStatus);
    const items = mailboxes.sessionsOf(sender).map(itemOf).filter(isWanted);
    items.sort((a, b) => b.lastMsg.timestamp - a.lastMsg.timestamp);
    return gateway.ok(items.slice(0, query.pageSize));
  });
  gateway.on(SINGLE_SPACE, ARCHIVE, ({ sender, connection, json: { body } }) => {
    mailboxes.sessionOf(sender, body.to).archiveStatus = body.archiveStatus;
    const eventType = body.archiveStatus ? ARCHIVED : UNARCHIVED;
    events.publish(sender, { eventType, from: sender, to: body.to }, { except: connection });
  });
  gateway.on(SINGLE_SPACE, SET_EXT_DATA, ({ sender, json: { body } }) => {
    mailboxes.sessionOf(sender, body.to).sessionExtData = body.sessionExtData;
  });
  gateway.on(SINGLE_SPACE, DELETE, ({ sender, json }) => mailboxes.removeSession(sender, json.body.to));
};
