'use strict';
// What a group says about itself and its members: information, cards, roles, the entry blacklist,
// the pinned message and the configuration.

module.exports = (context) => {
  const gateway = context.use('gateway');
  const groups = context.use('groups');
  const keys = context.use('keys');
  const link = context.use('grouplink');
  const { STATUS, activeIn, setMember } = groups;

  link.on({ c: 265, d: 'A007', n: 'B12A' }, 'anybody', ({ group, actor }) => {
    const { name, remark, timestamp, extData, stickMsg } = group;
    const sharedKey = groups.isActive(group, actor) ? group.sharedKey : '';
    const shared = { timestamp, extData, sharedKey, groupPubKey: keys.get(group.address) };
    const forms = {
      c: { stickMsg, groupinfo: { ...shared, groupName: name, vCard: remark } },
      d: { groupChatName: name, groupRemark: remark, createTime: timestamp, extData },
      n: { stickMsg, appInfo: { ...shared, appName: name, appRemark: remark } },
    };
    return gateway.ok(forms[group.kind]);
  });

  link.on({ c: 294, d: 'A008', n: 'B126' }, 'member', ({ group, body: { updateTime = 0 } }) => {
    const changed = [...group.members.values()].filter((member) => member.updateTime > updateTime);
    return gateway.ok(changed.map((m) => ({ ...m, [link.GROUP_KEYS[group.kind]]: group.address })));
  });

  link.on({ c: 267, d: 'A00A', n: 'B10B' }, 'member', ({ group, actor, body }) => {
    const { nickName, vCard, memberExtData } = body;
    setMember(group, actor, { nickName, vCard, memberExtData });
    link.tell(group, activeIn(group), { d: 'RA005', n: 'RB012' }, body);
  });

  link.on({ c: 268, d: 'A009', n: 'B10C' }, 'admin', ({ group, actor, body, request }) => {
    const name = body.groupName ?? body.groupChatName ?? body.appName;
    group.remark = body.vCard ?? body.groupRemark ?? body.appRemark;
    if (name) Object.assign(group, { name, extData: body.extData });
    const { adminName } = body;
    // The admin's other devices hear of it as the members do.
    link.tellAll(group, request, { c: 16 }, { quarid: actor, adminName, groupName: group.name });
    link.tell(group, activeIn(group), { d: 'RA004', n: 'RB013' }, body);
  });

  link.on({ c: 292, n: 'B124' }, 'admin', ({ group, body: { memberQuarid: quarid, status } }) => {
    setMember(group, quarid, { type: status });
    const types = status ? { c: 46, n: 'RB01B' } : { c: 47, n: 'RB01C' };
    link.tell(group, activeIn(group), types, { quarid });
  });

  link.on({ n: 'B114' }, 'anybody', ({ group }) => gateway.ok(groups.adminsOf(group)));

  for (const [request, status, types] of [
    [{ c: 279, n: 'B117' }, STATUS.blacklisted, { c: 40, n: 'RB017' }],
    [{ c: 280, n: 'B118' }, STATUS.removed, { c: 41, n: 'RB018' }],
  ]) {
    // The members as they were, the member concerned among them, and the admin's other devices.
    link.on(request, 'admin', ({ group, actor, body, request: { connection } }) => {
      const told = [...groups.others(group, actor), actor];
      for (const quarid of body.blackQuarid ?? []) {
        setMember(group, quarid, { status });
        link.tell(group, told, types, { quarid, blackList: [quarid] }, { except: connection });
      }
    });
  }

  link.on({ c: 281, n: 'B119' }, 'member', ({ group }) =>
    gateway.ok(groups.withStatus(group, STATUS.blacklisted)),
  );

  // The pinner's other devices hear of a pin as the other members do.
  link.on({ c: 278, n: 'B116' }, 'member', ({ group, body: { msgId, stickStatus }, request }) => {
    group.stickMsg = stickStatus ? { msgId } : undefined;
    link.tellAll(group, request, stickStatus ? { c: 31, n: 'RB019' } : { c: 32, n: 'RB01A' }, {
      msgId,
    });
  });

  for (const [n, keepsOthers] of [
    ['B127', false],
    ['B128', true],
  ]) {
    link.on({ n }, 'admin', ({ group, body: { quarid, appQuarid, ...config }, request }) => {
      group.config = { ...(keepsOthers && group.config), ...config };
      link.tellAll(group, request, { n: 'RB029' }, { appConfigs: JSON.stringify(group.config) });
    });
  }

  link.on({ n: 'B129' }, 'anybody', ({ group }) => gateway.ok(group.config));
};
