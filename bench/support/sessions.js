'use strict';

/**
 * Writes `count` text messages straight into the user's session with `peer`, numbered n = 1 to
 * `count`. `columns` gives the SQL of "from", "to", msgId, seqId, timestamp, bodyType, aliveStatus,
 * status, readed and content, in terms of n. Gives the session's id and table.
 */
async function fillSession(user, peer, count, columns) {
  const { sessionId, msgTableName } = await user.ok('getSession', {
    sessionId: user.sessionWith(peer),
    create: 1,
  });
  user.query(`
    with recursive numbers(n) as (select 1 union all select n + 1 from numbers where n < ${count})
    insert or ignore into ${msgTableName}
      (sessionId, "from", "to", msgId, seqId, timestamp, bodyType, aliveStatus, status, readed, content)
    select '${sessionId}', ${columns} from numbers`);
  return { sessionId, msgTableName };
}

module.exports = { fillSession };
