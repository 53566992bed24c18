'use strict';
// The domain service, whose success is code 0, and the hosts service's list of organisations.
//
//   domains.add {domain, activationMode, ...}  Lists a domain with the given members; mode 1 makes
//                                              it an organisation's, and the default 2 public.

const [ORGANISATION, PUBLIC] = [1, 2];

module.exports = (context) => {
  const http = context.use('http');
  const domains = new Map();
  const ofMode = (mode) => [...domains.values()].filter((item) => item.activationMode === mode);

  function add(item) {
    domains.set(item.domain, { activationMode: PUBLIC, status: 1, ...item });
  }

  http.get('/domain/domain/commonList', () => ({
    code: 0,
    data: { version: 1, domainList: ofMode(PUBLIC) },
  }));
  http.post(
    '/otm/public/domain/listByNames',
    ({ json: names }) => ({ code: 0, data: names.flatMap((name) => domains.get(name) ?? []) }),
    { body: 'array' },
  );
  http.get('/domains', () => ({ code: 200, data: ofMode(ORGANISATION).map((item) => item.domain) }));

  context.control('domains.add', add);
  return { add };
};
