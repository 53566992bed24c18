'use strict';

const assert = require('node:assert/strict');
const { waitUntil } = require('./wait');

const CHAT_TYPES = { c: 1, d: 4, n: 5 };

const nameOf = ({ address }) => address[0].toUpperCase() + address.slice(1, address.indexOf('@'));

/** One group of kind 'c', 'd' or 'n', and the steps that tests take in it. */
class Group {
  /** The creator is its admin. No command creates a C-group, so the service makes that one. */
  static async create(world, kind, creator, { id = kind, domain = 'one.test' } = {}) {
    const group = new Group(kind, `${kind === 'd' ? 'd' : 'g'}.${id}@${domain}`, creator);
    const { address } = group;
    for (const each of [domain, creator.address.split('@')[1]]) {
      await world.service.call('groups.open', { domain: each });
    }
    if (kind === 'c') {
      const card = { creator: creator.address, nickName: nameOf(creator) };
      await world.service.call('groups.create', { address, kind, name: 'Team', ...card });
      await group.refresh(creator);
    } else {
      const card = { creatorQuarid: creator.address, creatorName: nameOf(creator) };
      await creator.ok('registerGroup', { groupQuarid: address, groupName: 'Team', ...card });
    }
    return group;
  }

  constructor(kind, address, admin) {
    Object.assign(this, { kind, address, admin, chatType: CHAT_TYPES[kind] });
  }

  /** The group and the acting user under every name that a command has for them. */
  params(user, others) {
    const names = ['quarid', 'myQuarid', 'sender', 'senderName', 'fromQuarid', 'who', 'auditor'];
    return {
      ...Object.fromEntries(names.map((name) => [name, user.address])),
      groupId: this.address,
      groupQuarid: this.address,
      sessionId: user.sessionWith(this),
      chatType: this.chatType,
      ...others,
    };
  }

  cmd(user, name, others) {
    return user.cmd(name, this.params(user, others));
  }

  ok(user, name, others) {
    return user.ok(name, this.params(user, others));
  }

  /** The next such event of this group. */
  event(user, name, filter) {
    return user.waitForEvent(name, { sessionId: user.sessionWith(this), ...filter });
  }

  /** All such events of this group so far. */
  eventsSoFar(user, name, filter) {
    return user.eventsSoFar(name, { sessionId: user.sessionWith(this), ...filter });
  }

  refresh(user, others) {
    return this.ok(user, 'getGroupInfoFromServerWithoutMember', others);
  }

  async invite(...users) {
    const groupMembers = users.map((user) => ({ quarid: user.address, memberName: nameOf(user) }));
    await this.ok(this.admin, 'inviteUsersToGroup', { groupMembers });
    await Promise.all(users.map((user) => this.event(user, 'onRecvInvitation')));
  }

  /** Invites the users, who accept. */
  async admit(...users) {
    await this.invite(...users);
    if (this.kind === 'd') return;
    for (const user of users) {
      await this.ok(user, 'replyJoinGroupInvitation', { accepted: 1, inviteeName: nameOf(user) });
      await this.event(this.admin, 'onNewMemberJoinGroup', { member: user.address });
    }
  }

  /** Gives the answer of "sendMessage" and the message's id. */
  async say(user, text, others) {
    const message = { from: user.address, to: this.address, msgType: 0, bodyType: 1, ...others };
    const { msgId } = await this.cmd(user, 'createMessage', { ...message, content: { text } });
    return { ...(await this.cmd(user, 'sendMessage', { msgId })), msgId };
  }

  /** Waits until `user` lists exactly these members, and counts as many. */
  async expectMembers(user, members) {
    const addresses = members.map(({ address }) => address).sort();
    const expected = JSON.stringify({ addresses, count: addresses.length });
    let seen;
    const agrees = async () => {
      const { groupMembers = [] } = await this.cmd(user, 'getGroupInfoFromLocal');
      const { groupList = [] } = await user.cmd('getGroupListFromLocal', {
        quarids: [user.address],
      });
      const count = groupList.find(({ groupQuarid }) => groupQuarid === this.address)?.cuurNum;
      seen = JSON.stringify({ addresses: groupMembers.map(({ quarid }) => quarid).sort(), count });
      return seen === expected;
    };
    await waitUntil(agrees).catch(() => assert.equal(seen, expected, user.address));
  }

  /** The user's rows of the group in `table`. */
  rows(user, table) {
    const key = table === 'Session' ? 'sessionId' : 'groupQuarid';
    const value = table === 'Session' ? user.sessionWith(this) : this.address;
    return user.query(`select * from ${table} where ${key} = '${value}'`);
  }

  member(user, address) {
    return this.rows(user, 'GroupMember').find(({ memberQuarid }) => memberQuarid === address);
  }

  async history(user, query) {
    const { msgList = [] } = await this.cmd(user, 'getMessageList', { pageSize: 50, ...query });
    return msgList.map((text) => JSON.parse(text));
  }
}

module.exports = { Group, nameOf };
