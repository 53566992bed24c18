'use strict';
// The list of an address's single chats, the latest first.

const SINGLE_SPACE = 1;
const ROAMING_SESSIONS = 8201;
const ANY_ARCHIVE_STATUS = -1;

module.exports = (context) => {
  const gateway = context.use('gateway');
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
};
