'use strict';
// Each address's contact list, as relations under a version. A change is pushed to the address's
// other devices that are online; the rest learn of it by their next sync. An update that marks a
// relation deleted removes it: the list then reports it deleted, and a create makes it anew, so
// only a relation that is there answers a create with 401 "relation exists".
//
//   contacts.put    {address, relation}  Adds or changes a relation, and pushes nothing.
//   contacts.delete {address, peers}     Deletes relations and pushes that to every device.

const { listsByOwner } = require('../core/versionedlist');

const RELATION_SPACE = 5;
const [CREATE, UPDATE, LIST] = [1, 2, 3];
const SINGLE_SPACE = 1;
const BLACKLIST_COMMANDS = [0x1000, 0x1001];
const [ADDED, UPDATED, DELETED] = [53, 54, 55];
const DELETED_BIT = 0x1000;

module.exports = (context) => {
  const gateway = context.use('gateway');
  const keys = context.use('keys');
  const listOf = listsByOwner();

  function put(address, changes) {
    const list = listOf(address);
    const relation = { myQuarid: address, ...list.get(changes.oppositeQuarid), ...changes };
    list.set(relation.oppositeQuarid, relation);
    return relation;
  }

  function change(eventType, { sender, connection, json: { body } }) {
    const { remark, ...sent } = body;
    const relation = put(sender, { ...sent, ext: remark });
    if (relation.status & DELETED_BIT) listOf(sender).remove(relation.oppositeQuarid);
    const { version } = listOf(sender);
    const payload = {
      eventType,
      to: sender,
      from: relation.oppositeQuarid,
      myVcardId: Number(relation.myVcardId ?? 0),
      oppositeVcard: relation.oppositeVcard,
      remark,
      status: relation.status,
      isEmail: Boolean(relation.isEmail),
      contactType: relation.contactType,
      [eventType === ADDED ? 'createTimeStp' : 'updateTimeStp']: version,
    };
    gateway.push(sender, { payload }, connection);
    return gateway.ok({ version });
  }

  gateway.on(RELATION_SPACE, CREATE, (request) =>
    listOf(request.sender).get(request.json.body.oppositeQuarid)
      ? gateway.fail(401, 'relation exists')
      : change(ADDED, request),
  );
  gateway.on(RELATION_SPACE, UPDATE, (request) => change(UPDATED, request));
  gateway.on(RELATION_SPACE, LIST, ({ sender, json: { query } }) => {
    const list = listOf(sender);
    const { added, updated, removed } = list.since(query.version);
    const relations = [
      ...[...added, ...updated].map((it) => ({ publicKey: keys.get(it.oppositeQuarid), ...it })),
      ...removed.map((it) => ({ ...it, status: it.status | DELETED_BIT })),
    ];
    return gateway.ok({ version: list.version, relations });
  });
  for (const command of BLACKLIST_COMMANDS) {
    gateway.on(SINGLE_SPACE, command, () => gateway.ok(), { body: 'any' });
  }

  context.control('contacts.put', ({ address, relation }) => void put(address, relation));
  context.control('contacts.delete', ({ address, peers }) => {
    const list = listOf(address);
    for (const peer of peers) list.remove(peer);
    const event = { eventType: DELETED, to: address, deleteList: peers };
    gateway.push(address, { payload: { ...event, updateTimeStp: list.version } });
  });
};
