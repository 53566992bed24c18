'use strict';
// Which sessions an address has muted. The push service keeps that for single chats, and the event
// service for C-groups.

const [SYNC_SPACE, PUSH_SPACE] = [3, 10];
const [MUTE, UNMUTE, LIST, CHECK] = [3, 4, 5, 6];
const [SET_FOR_GROUP, CHECK_FOR_GROUP] = [7, 8];
const ALREADY_SET = 409;

module.exports = (context) => {
  const gateway = context.use('gateway');
  const events = context.use('events');
  const settings = new Map();
  let version = 0;

  const statusOf = (owner, peer) => settings.get(`${owner} ${peer}`)?.status ?? 0;

  function set({ sender: owner, connection, json: { body } }, status, event) {
    settings.set(`${owner} ${body.to}`, { owner, toQuarid: body.to, status, version: ++version });
    events.publish(owner, event, { except: connection });
  }

  for (const [command, status, eventType] of [[MUTE, 1, 48], [UNMUTE, 0, 49]]) {
    gateway.on(PUSH_SPACE, command, (request) => {
      const { from: owner, to: peer } = request.json.body;
      if (statusOf(owner, peer) === status) return gateway.fail(ALREADY_SET, 'already set');
      return set(request, status, { eventType, from: peer, to: owner });
    });
  }
  gateway.on(PUSH_SPACE, CHECK, ({ sender, json: { query } }) =>
    gateway.ok({ status: statusOf(sender, query.to) }),
  );
  gateway.on(PUSH_SPACE, LIST, ({ sender, json: { query } }) => {
    const isNew = (setting) => setting.owner === sender && setting.version > query.version;
    return gateway.ok({ version, statuses: [...settings.values()].filter(isNew) });
  });

  gateway.on(SYNC_SPACE, SET_FOR_GROUP, (request) => {
    const { groupQuarid, userStatus } = request.json.body;
    set(request, userStatus, { eventType: userStatus ? 42 : 43, groupQuarid });
  });
  gateway.on(SYNC_SPACE, CHECK_FOR_GROUP, ({ sender, json: { query } }) =>
    gateway.ok({ userStatus: statusOf(sender, query.groupQuarid) }),
  );
};
