'use strict';
// The address router. The HTTP root is both the root router's and the hosts service's URL. Every
// mail domain that ends in ".test" has one router domain, whose document sends the gateway, mail
// gateway and mail list to the domain's gateway and every other service to the HTTP root.
//
//   router.move    {domain, gateway}  Serves the mail domain by `gateway`, by default "gateway2".
//   router.hosts   {domain, hosts}    Its list of router domains; [] makes it plain e-mail.
//   router.url     {domain, key, url} One service's URL; without `domain`, in the root document.
//   router.domain  {domain}           Answers the URL of its router domain.

const GATEWAY_SERVICES = ['gateway', 'mailgateway', 'maillist'];
const HTTP_SERVICES = ['registration', 'domains', 'status', 'objects', 'trusted'];
const STORAGE_SERVICES = ['media', 'images']; // Clients append their paths without a separator.
const ROOT = '';

const allAt = (names, url) => Object.fromEntries(names.map((name) => [`${name}.service`, url]));

module.exports = (context) => {
  const http = context.use('http');
  const { endpoints } = context;
  const domains = new Map();

  function stateOf(domain = ROOT) {
    const name = domain.toLowerCase();
    if (!domains.has(name)) domains.set(name, { gateway: 'gateway', version: 1, urls: {} });
    return domains.get(name);
  }

  function revise(domain, change) {
    const state = stateOf(domain);
    change(state);
    state.version++;
  }

  const routerDomainOf = (domain) => `${endpoints.http}/routers/${domain.toLowerCase()}`;

  function hostsOf(domain) {
    return stateOf(domain).hosts ?? (/\.test$/i.test(domain) ? [routerDomainOf(domain)] : null);
  }

  // A client that has the current version is sent no entries.
  function documentOf(domain, knownVersion) {
    const { gateway, version, urls } = stateOf(domain);
    const entries = Object.entries({
      ...allAt(GATEWAY_SERVICES, endpoints[gateway]),
      ...allAt(HTTP_SERVICES, endpoints.http),
      ...allAt(STORAGE_SERVICES, `${endpoints.http}/`),
      ...urls,
    }).map(([key, url]) => ({ domain: key, url }));
    return { code: 200, data: { v: version, update: +knownVersion === version ? [] : entries } };
  }

  http.get('/router/:version', ({ params }) => documentOf(ROOT, params.version));
  http.get('/routers/:domain/:version', ({ params }) => documentOf(params.domain, params.version));
  http.get('/domains/:domain/hosts', ({ params }) => {
    const hosts = hostsOf(params.domain);
    return hosts ? { code: 200, data: { hosts } } : { code: 404, message: 'no such domain' };
  });

  context.control('router.move', ({ domain, gateway = 'gateway2' }) =>
    revise(domain, (state) => (state.gateway = gateway)),
  );
  context.control('router.url', ({ domain, key, url }) =>
    revise(domain, (state) => (state.urls[key] = url)),
  );
  context.control('router.hosts', ({ domain, hosts }) => void (stateOf(domain).hosts = hosts));
  context.control('router.domain', ({ domain }) => routerDomainOf(domain));

  return {
    /** The name of the gateway that serves an address or a mail domain. */
    gatewayOf: (address) => stateOf(address.slice(address.indexOf('@') + 1)).gateway,
  };
};
