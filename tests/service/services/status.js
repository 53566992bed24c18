'use strict';
// The address-status service, whose success is code 0.
//
//   status.secret {secret}  What requests must be signed with; empty at first.

const { createHash } = require('node:crypto');

module.exports = (context) => {
  const http = context.use('http');
  const statuses = new Map();
  let secret = '';

  function ifSigned({ dataSign }, text, answer) {
    const expected = createHash('md5').update(`${text}${secret}`).digest('hex').toUpperCase();
    return dataSign === expected ? { code: 0, ...answer() } : { code: 1, message: 'bad signature' };
  }

  const readsObject = { body: 'object' };
  http.post(
    '/quaridStatus',
    ({ json }) => ifSigned(json, json.quarid, () => ({ data: statuses.get(json.quarid) })),
    readsObject,
  );
  http.post(
    '/updateQuridStatus',
    ({ json }) =>
      ifSigned(json, `${json.quarid}${json.searchStatus}`, () => {
        statuses.set(json.quarid, json.searchStatus);
      }),
    readsObject,
  );

  context.control('status.secret', (args) => void (secret = args.secret));
};
