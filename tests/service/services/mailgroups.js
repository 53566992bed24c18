'use strict';
// The mail groups that each address may write to.
//
//   mailgroups.change {address, put, remove}  Entries ({quarid, name, ...}), and addresses.

const { listsByOwner } = require('../core/versionedlist');

const SYNC = [161, 1];
const MAIL_GROUP = 5;

module.exports = (context) => {
  const gateway = context.use('gateway');
  const listOf = listsByOwner();

  gateway.on(...SYNC, ({ sender, json: { query } }) => {
    const list = listOf(sender);
    const { added, updated, removed } = list.since(query.version);
    return gateway.ok({ version: list.version, add: added, update: updated, delete: removed });
  });

  context.control('mailgroups.change', ({ address, put = [], remove = [] }) => {
    for (const entry of put) listOf(address).set(entry.quarid, { type: MAIL_GROUP, ...entry });
    for (const quarid of remove) listOf(address).remove(quarid);
  });
};
