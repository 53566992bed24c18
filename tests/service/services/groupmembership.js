'use strict';
// Creating and disbanding groups, and the ways into and out of them. Whoever acts is told only
// where the reply is not enough, and the acting account's other devices are told what it did.

const REGISTER = 257;
const [TAKEN, BLACKLISTED, ACCEPTED_BEFORE] = [409, 461, 465];

module.exports = (context) => {
  const gateway = context.use('gateway');
  const groups = context.use('groups');
  const keys = context.use('keys');
  const link = context.use('grouplink');
  const { STATUS, activeIn, adminsOf, others, setMember } = groups;

  const cardOf = ({ name, nickName = name, vCard, memberExtData }) => ({
    nickName,
    vCard,
    memberExtData,
  });
  const about = ({ quarid, nickName, memberExtData }) => ({
    quarid,
    name: nickName,
    nickName,
    memberExtData,
  });
  const statusOf = (group, address) => group.members.get(address)?.status;

  function create(group, body) {
    if (groups.find(group.address)) return gateway.fail(TAKEN, 'address is taken');
    const { sharedKey } = groups.create({ ...group, extData: body.extData, ...cardOf(body) });
    return gateway.ok({ ...body, sharedKey, groupPubKey: keys.get(group.address) });
  }

  gateway.on(link.GROUP_SPACE, REGISTER, ({ sender: creator, json: { body } }) =>
    create({ address: body.groupQuarid, kind: 'c', creator, name: body.groupName }, body),
  );

  for (const [kind, path, created] of [
    ['d', 'A001', 'RA001'],
    ['n', 'B101', 'RB02A'],
  ]) {
    link.onRelayed({ content: { path } }, (request) => {
      const { data } = request.json.content;
      const [address, name] = [data[link.GROUP_KEYS[kind]], data.groupChatName ?? data.appName];
      const result = create({ address, kind, creator: request.sender, name }, data);
      link.answer(request, result.data ? created : path, result);
    });
  }

  link.on({ c: 258, d: 'A002', n: 'B102' }, 'anybody', ({ group, actor, body, request }) => {
    const inviter = body.from ?? body.quarid; // With a bar code, somebody other than who asks.
    if (!groups.isActive(group, inviter)) return gateway.fail(455, 'not a member');
    const isBlacklisted = ({ quarid }) => statusOf(group, quarid) === STATUS.blacklisted;
    const asked = (body.invitees ?? []).filter(({ quarid }) => !groups.isActive(group, quarid));
    const invitees = asked.filter((invitee) => !isBlacklisted(invitee));
    const status = group.kind === 'd' ? STATUS.active : STATUS.invited;
    for (const invitee of invitees) {
      const member = setMember(group, invitee.quarid, { ...cardOf(invitee), status });
      const notice = { ...about(member), inviteExtData: body.inviteExtData };
      link.tell(group, [member.quarid], { c: 8 }, notice);
      link.tell(group, [member.quarid], { n: 'RB001' }, { ...notice, from: inviter });
    }
    link.tellAll(group, request, { d: 'RA002' }, { ...body, invitees });
    return gateway.ok({ blackQuarids: asked.filter(isBlacklisted).map(({ quarid }) => quarid) });
  });

  link.on({ c: 260, n: 'B104' }, 'anybody', ({ group, actor, body, request }) => {
    if (groups.isActive(group, actor)) return gateway.fail(ACCEPTED_BEFORE, 'a member already');
    if (statusOf(group, actor) !== STATUS.invited) return gateway.fail(403, 'not invited');
    const status = body.accepted ? STATUS.active : STATUS.removed;
    const member = setMember(group, actor, { ...cardOf(body), status });
    if (body.accepted) link.tellAll(group, request, { c: 14, n: 'RB003' }, about(member));
    else link.tell(group, others(group, actor), { c: 9, n: 'RB005' }, about(member));
  });

  link.on({ c: 263, d: 'A003', n: 'B107' }, 'anybody', ({ group, actor, body }) => {
    if (statusOf(group, actor) === STATUS.blacklisted)
      return gateway.fail(BLACKLISTED, 'blacklisted');
    const status = group.kind === 'd' ? STATUS.active : STATUS.applying;
    const member = about(setMember(group, actor, { ...cardOf(body), status }));
    link.tell(group, others(group, actor), { d: 'RA003' }, { ...member, invitees: [member] });
    link.tell(group, adminsOf(group), { c: 5, n: 'RB007' }, { ...member, remark: body.remark });
  });

  link.on({ c: 264, n: 'B108' }, 'admin', ({ group, body: { applicant, approved } }) => {
    if (statusOf(group, applicant) !== STATUS.applying) return gateway.fail(404, 'no application');
    const status = approved ? STATUS.active : STATUS.removed;
    const member = about(setMember(group, applicant, { status }));
    link.tell(group, [applicant], approved ? { c: 6, n: 'RB009' } : { c: 7, n: 'RB00B' }, member);
    if (approved) link.tell(group, others(group, applicant), { c: 10, n: 'RB00A' }, member);
  });

  link.on({ c: 261, d: 'A005', n: 'B105' }, 'admin', ({ group, actor, body }) => {
    const told = activeIn(group);
    const members = (body.members ?? []).map(({ quarid }) =>
      about(setMember(group, quarid, { status: STATUS.removed })),
    );
    const adminName = group.members.get(actor).nickName;
    for (const member of members) link.tell(group, told, { c: 11 }, { ...member, adminName });
    link.tell(group, told, { d: 'RA006' }, { quarid: actor, adminName, groupMember: members });
    link.tell(group, told, { n: 'RB00F' }, { from: actor, adminName, members });
  });

  link.on({ c: 266, d: 'A004', n: 'B10A' }, 'member', ({ group, actor, request }) => {
    const member = about(setMember(group, actor, { status: STATUS.removed }));
    link.tellAll(group, request, { c: 15, d: 'RA009', n: 'RB00D' }, member);
  });

  link.on({ c: 262, d: 'A006', n: 'B106' }, 'admin', ({ group, actor, request }) => {
    groups.remove(group);
    link.tellAll(group, request, { c: 12, d: 'RA007', n: 'RB011' }, { quarid: actor });
  });
};
