'use strict';
// The two lists that the user configuration downloads.
//
//   configlists.helpers {relations}  Replaces the helper relations.
//   configlists.trusted {changes}    Adds entries to the log of trusted-communication changes.

module.exports = (context) => {
  const http = context.use('http');
  const helpers = { version: 0, relations: [] };
  const trustedChanges = [];

  http.get(/^\/mainHelper\/apps\//, () => ({ code: 200, data: helpers }));
  http.get('/frontend/listTrustedCommunication', ({ query }) => ({
    code: 200,
    data: { version: trustedChanges.length, data: trustedChanges.slice(Number(query.version)) },
  }));

  context.control('configlists.helpers', ({ relations }) => {
    Object.assign(helpers, { relations, version: helpers.version + 1 });
  });
  context.control('configlists.trusted', ({ changes }) => void trustedChanges.push(...changes));
};
