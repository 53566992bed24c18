'use strict';
// What the service keeps of groups. The commands are in groupmembership.js, groupsettings.js and
// groupmessages.js; grouplink.js carries them.
//
//   group   {address, kind: 'c' | 'd' | 'n', name, remark, sharedKey, config, members: Map, ...}
//           archives: Map, a member's archive status of the group's session, kept over a leave
//   member  {quarid, nickName, vCard, memberExtData, status, type, timestamp, updateTime, periods}
//           periods: [from, to] of each time in the group; `to` is Infinity while in it
//
//   groups.open   {domain}                       Publishes the keys of the domain's group services,
//                                                which are unknown addresses until then.
//   groups.create {address, kind, creator, name} A group of which no client has heard yet.
//   groups.get    {address}                      The group, with its members as a list.
//   groups.update {address, ...changes}

const { randomBytes } = require('node:crypto');
const { generateKeyPair } = require('../crypto');

const [GROUP, APPLICATION] = [2, 4];
const STATUS = { active: 0, removed: 1, invited: 2, applying: 3, blacklisted: 7 };
const ADMIN = 1;

module.exports = (context) => {
  const gateway = context.use('gateway');
  const keys = context.use('keys');
  const registration = context.use('registration');
  const unread = context.use('unread');
  const groups = new Map();
  let lastTime = 0;

  /** The time, but never the same twice: clients ask for what changed after one. */
  const now = () => (lastTime = Math.max(Date.now(), lastTime + 1));

  function addAddress(address, type) {
    if (keys.has(address)) return;
    const pair = generateKeyPair();
    gateway.addRecipient(pair);
    registration.publish(address, pair.publicKey, type);
  }

  /** Adds or changes a member, and answers it. */
  function setMember(group, quarid, changes) {
    const member = group.members.get(quarid) ?? {
      quarid,
      nickName: '',
      type: 0,
      timestamp: now(),
      periods: [],
    };
    const wasIn = member.status === STATUS.active;
    const given = Object.entries(changes).filter(([, value]) => value !== undefined);
    group.members.set(
      quarid,
      Object.assign(member, Object.fromEntries(given), { updateTime: now() }),
    );
    const isIn = member.status === STATUS.active;
    if (!wasIn && isIn) member.periods.push([member.updateTime, Infinity]);
    if (wasIn && !isIn) {
      member.periods.at(-1)[1] = member.updateTime;
      // The service counts for members only; one who comes back starts from nothing.
      unread.forget(quarid, { groupQuarid: group.address });
    }
    return member;
  }

  /**
   * Whether the address had been in the group and was out of it at that time. What was said before
   * a member first came is history to them; what was said while they were away is not.
   */
  function wasAwayAt(group, address, time) {
    const periods = group.members.get(address)?.periods ?? [];
    if (periods.length === 0 || time < periods[0][0]) return false;
    return !periods.some(([from, to]) => from <= time && time < to);
  }

  const withStatus = (group, status) =>
    [...group.members.values()].filter((m) => m.status === status);

  function create({ address, kind, creator, name, remark = '', extData, ...card }) {
    const sharedKey = kind === 'd' ? '' : randomBytes(32).toString('base64url');
    const group = { address, kind, name, remark, extData, sharedKey, config: {}, timestamp: now() };
    Object.assign(group, { members: new Map(), messages: new Map(), archives: new Map() });
    groups.set(address, group);
    addAddress(address, GROUP);
    setMember(group, creator, { ...card, status: STATUS.active, type: ADMIN });
    return group;
  }

  context.control('groups.open', ({ domain }) =>
    ['a.dm', 'a.group'].forEach((service) => addAddress(`${service}@${domain}`, APPLICATION)),
  );
  context.control('groups.create', (group) => void create(group));
  context.control('groups.update', ({ address, ...changes }) => {
    Object.assign(groups.get(address), changes);
  });
  context.control('groups.get', ({ address }) => {
    const group = groups.get(address);
    return group && { ...group, members: [...group.members.values()] };
  });

  const isActive = (group, address) => group.members.get(address)?.status === STATUS.active;
  const isAdmin = (group, address) =>
    isActive(group, address) && group.members.get(address).type === ADMIN;
  const activeIn = (group) => withStatus(group, STATUS.active).map(({ quarid }) => quarid);

  return {
    STATUS,
    now,
    create,
    setMember,
    withStatus,
    isActive,
    wasAwayAt,
    isAdmin,
    activeIn,
    others: (group, actor) => activeIn(group).filter((address) => address !== actor),
    adminsOf: (group) => activeIn(group).filter((address) => isAdmin(group, address)),
    find: (address) => groups.get(address),
    of: (address) => [...groups.values()].filter((group) => isActive(group, address)),
    remove: (group) => void groups.delete(group.address),
  };
};
