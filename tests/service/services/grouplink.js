'use strict';
// How the requests and events of the three kinds of group travel.
//
// A C-group has commands in space 2 and plain events. Requests to the other kinds are all
// (1, 0x3000), encrypted for the group or its service and told apart by a code. They are only
// acknowledged; the answer, like their notices, is a frame inside an event of type 52.
//
//   link.on({ c: 266, d: 'A004', n: 'B10A' }, 'member', ({ group, actor, body }) => gateway.ok());
//   link.tell(group, addresses, { c: 15, d: 'RA009', n: 'RB00D' }, { quarid: actor });
//   link.tellAll(group, request, types, members); // The members, and the actor's other devices.
//
//   groups.wrap {from, to, payload}  The event of type 52 that carries `payload`.

const { randomUUID } = require('node:crypto');
const { encodeFrame, toBytes } = require('../core/frames');

const GROUP_SPACE = 2;
const RELAYED = { space: 1, command: 0x3000 };
const RELAYED_EVENT = 52;
const ENCRYPTED_FOR_RECEIVER = 4;
const GROUP_KEYS = { c: 'groupQuarid', d: 'groupChat', n: 'appQuarid' };
const SERVICES = { d: 'A000', n: 'B000' };
const [UNREGISTERED, FORBIDDEN, OTHER_KIND, NOT_A_MEMBER, NO_SUCH_GROUP] = [401, 403, 404, 455, 552];

module.exports = (context) => {
  const crypto = context.use('cryptopool');
  const gateway = context.use('gateway');
  const events = context.use('events');
  const groups = context.use('groups');
  const keys = context.use('keys');
  const router = context.use('router');

  /** A frame that only `to` can read. */
  function frameFor(from, to, payload) {
    const header = { ...RELAYED, sender: from, receiver: to, encryptType: ENCRYPTED_FOR_RECEIVER };
    return encodeFrame({ ...header, payload: crypto.seal(keys.get(to), toBytes(payload)) });
  }

  function wrap({ from, to, payload }) {
    const packet = frameFor(from, to, payload).toString('base64url');
    return { eventType: RELAYED_EVENT, from, to, timestamp: groups.now(), packet };
  }

  /** Answers a relayed request, behind its acknowledgement. */
  function answer({ sender, receiver, packetId }, type, result) {
    const payload = { type, xPacketId: packetId, ...result };
    setImmediate(() =>
      gateway.push(sender, { payload: wrap({ from: receiver, to: sender, payload }) }),
    );
  }

  // `alsoD`: a D-group, which has no request of its own for this, takes the C-group one.
  function run(kind, role, handler, request, alsoD = false) {
    const body = request.json.body ?? request.json.query;
    const group = groups.find(body[GROUP_KEYS[kind]] ?? body.to);
    const actor = request.sender;
    if (kind !== 'c' && JSON.parse(request.extraData).type !== SERVICES[kind]) {
      return gateway.fail(400, 'wrong service');
    }
    if (!group) return gateway.fail(NO_SUCH_GROUP, 'no such group');
    if (group.kind !== kind && !(alsoD && group.kind === 'd')) {
      return gateway.fail(OTHER_KIND, 'a group of another kind');
    }
    if (role !== 'anybody' && !groups.isActive(group, actor)) {
      return gateway.fail(NOT_A_MEMBER, 'not a member');
    }
    if (role === 'admin' && !groups.isAdmin(group, actor)) {
      return gateway.fail(FORBIDDEN, 'not an admin');
    }
    return handler({ group, actor, body, request }) ?? gateway.ok();
  }

  // The answer is encrypted for the sender, which must therefore be registered.
  const onRelayed = (json, handler) =>
    gateway.onMatch({ ...RELAYED, json }, (request) =>
      keys.has(request.sender) ? handler(request) : gateway.fail(UNREGISTERED, 'unknown sender'),
    );

  /**
   * `role` is 'anybody', 'member' or 'admin'. With `direct` the reply is always the answer; with
   * `dTakesC` a D-group's request comes as the C-group one.
   */
  function on({ c, direct, dTakesC, ...codes }, role, handler) {
    if (c) gateway.on(GROUP_SPACE, c, (request) => run('c', role, handler, request, dTakesC));
    for (const [kind, type] of Object.entries(codes)) {
      onRelayed({ type }, (request) => {
        const result = run(kind, role, handler, request);
        return direct ? result : answer(request, type, result);
      });
    }
  }

  /**
   * Does nothing when `types` has none for the group's kind. A relayed notice is sealed for its
   * receiver, so an address without a key gets none. `except` is a connection that gets no push.
   */
  function tell(group, addresses, types, members, { except } = {}) {
    const { address: from, kind } = group;
    const type = types[kind];
    if (type === undefined) return;
    const xPacketId = randomUUID();
    const body = { [GROUP_KEYS[kind]]: from, timestamp: groups.now(), ...members };
    const { memberExtData } = members;
    const reachable = kind === 'c' ? addresses : addresses.filter((to) => keys.has(to));
    for (const to of reachable) {
      const event =
        kind === 'c'
          ? { eventType: type, from, to, xPacketId, ...body }
          : { ...wrap({ from, to, payload: { type, xPacketId, body } }), memberExtData };
      events.publish(to, event, { gateway: router.gatewayOf(from), except });
    }
  }

  /**
   * Tells the group's active members and the actor, whose own reply is enough for the device that
   * asked but not for the account's other devices.
   */
  function tellAll(group, { sender, connection }, types, members) {
    const addresses = new Set([...groups.activeIn(group), sender]);
    tell(group, [...addresses], types, members, { except: connection });
  }

  context.control('groups.wrap', wrap);

  return { GROUP_SPACE, GROUP_KEYS, on, onRelayed, answer, tell, tellAll, frameFor };
};
