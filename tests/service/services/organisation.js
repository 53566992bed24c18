'use strict';
// The services of organisations: the card that each issues, its directory, its departments and
// its web search.
//
//   organisation.create      {domain, signKey}      Lists the domain with the links to all four.
//   organisation.members     {domain, put, remove}  Members ({quarid, name, department,
//                                                   userOrder}), and addresses.
//   organisation.departments {domain, put, remove}  Departments ({deptId, department, deptOrder}),
//                                                   and ids.

const { createHash } = require('node:crypto');
const { listsByOwner } = require('../core/versionedlist');

const MANAGEMENT_SPACE = 8;
const [DIRECTORY, CARD, DEPARTMENTS] = [3, 4, 6];
const ORGANISATION = 1;
const [GONE, EXISTS] = [0, 1];

const linkTo = (command) => `lvrx://gateway.service/${MANAGEMENT_SPACE}/${command}`;
const domainOf = (address) => address.slice(address.indexOf('@') + 1);

function vCardOf({ quarid, name = quarid, department = '' }) {
  const lines = [`N:${name}`, `ORG:${department}`, `EMAIL:${quarid}`];
  return ['BEGIN:VCARD', 'VERSION:3.0', ...lines, 'END:VCARD', ''].join('\n');
}

module.exports = (context) => {
  const gateway = context.use('gateway');
  const http = context.use('http');
  const keys = context.use('keys');
  const membersOf = listsByOwner();
  const departmentsOf = listsByOwner();
  const signKeys = new Map();

  function entryOf(member) {
    const { quarid, userOrder } = member;
    return { quarid, userOrder, vCard: vCardOf(member), pubKey: keys.get(quarid) };
  }

  // Only a member, known by the key in the query, is told a list.
  function serveList(command, listOf, describe) {
    gateway.on(MANAGEMENT_SPACE, command, ({ sender, json: { query } }) => {
      if (query.pubKey !== keys.get(sender)) return gateway.fail(403, 'not a member');
      const list = listOf(domainOf(sender));
      return gateway.ok({ version: list.version, ...describe(list.since(query.version), query) });
    });
  }

  serveList(DIRECTORY, membersOf, ({ added, updated, removed }, { version }) => ({
    clearOldVer: version === 0,
    cipherContacts: {
      add: added.map(entryOf),
      update: updated.map(entryOf),
      delete: removed.map(({ quarid }) => quarid),
    },
  }));
  serveList(DEPARTMENTS, departmentsOf, ({ added, updated, removed }) => ({
    deptList: [
      ...[...added, ...updated].map((department) => ({ ...department, status: EXISTS })),
      ...removed.map(({ deptId }) => ({ deptId, status: GONE })),
    ],
  }));
  const cardOf = ({ sender }) =>
    gateway.ok(vCardOf(membersOf(domainOf(sender)).get(sender) ?? { quarid: sender }));
  gateway.on(MANAGEMENT_SPACE, CARD, cardOf, { body: 'any' });

  http.get('/search', ({ query: { keyword, quarid, timestamp, sign } }) => {
    const domain = domainOf(quarid);
    const signed = `keyword=${keyword}&quarid=${quarid}&timestamp=${timestamp}`;
    const digest = createHash('md5').update(`${signed}&key=${signKeys.get(domain)}`).digest('hex');
    if (sign !== digest.toUpperCase()) return { code: 1, message: 'bad signature' };
    const found = membersOf(domain).since(0).added.filter(({ name }) => name?.includes(keyword));
    return { code: 0, data: found.map((member) => ({ cardContent: vCardOf(member) })) };
  });

  context.control('organisation.create', ({ domain, signKey = '' }) => {
    signKeys.set(domain, signKey);
    const searchUrl = `${context.endpoints.http}/search`;
    context.use('domains').add({
      domain,
      activationMode: ORGANISATION,
      defaultCardUrl: linkTo(CARD),
      contactResource: JSON.stringify([{ url: linkTo(DIRECTORY), deptUrl: linkTo(DEPARTMENTS) }]),
      contactWebResource: JSON.stringify([{ searchUrl, signKey }]),
    });
  });

  function offerChanges(name, listOf, key) {
    context.control(name, ({ domain, put = [], remove = [] }) => {
      for (const item of put) listOf(domain).set(item[key], item);
      for (const id of remove) listOf(domain).remove(id);
    });
  }
  offerChanges('organisation.members', membersOf, 'quarid');
  offerChanges('organisation.departments', departmentsOf, 'deptId');
};
