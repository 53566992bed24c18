'use strict';
// The HTTP server on which the other services register their routes.

const { EventEmitter, once } = require('node:events');
const http = require('node:http');
const { setTimeout: sleep } = require('node:timers/promises');
const { readRequest, summarize } = require('../core/httprequest');
const { isReadable } = require('../core/json');

class Reply {
  constructor(status, body = '', headers = {}) {
    const isJson = typeof body !== 'string' && !Buffer.isBuffer(body);
    const content = isJson ? JSON.stringify(body) : body;
    this.status = status;
    this.body = Buffer.isBuffer(content) ? content : Buffer.from(content);
    this.headers = {
      'content-type': isJson ? 'application/json' : 'application/octet-stream',
      'content-length': this.body.length,
      ...headers,
    };
  }

  /** Sends the head and the first half of the body; resolves to the other half. */
  sendHalf(response) {
    const half = this.body.length >> 1;
    response.writeHead(this.status, this.headers).flushHeaders();
    return new Promise((resolve) =>
      response.write(this.body.subarray(0, half), () => resolve(this.body.subarray(half))),
    );
  }

  send(response) {
    response.writeHead(this.status, this.headers).end(this.body);
  }
}

// "/users/:name" matches one path segment and names it.
function toRegExp(pattern) {
  if (pattern instanceof RegExp) return pattern;
  return new RegExp(`^${pattern.replaceAll('.', '\\.').replace(/:(\w+)/g, '(?<$1>[^/]+)')}$`);
}

// Each takes the response, a function that runs the route, and the fault's details.
function faultKinds(released) {
  return {
    drop: () => {},
    refuse: (response) => response.destroy(),
    answer: (response, run, { status = 200, body, headers }) =>
      new Reply(status, body, headers).send(response),
    delay: async (response, run, { ms }) => (await sleep(ms).then(run)).send(response),
    cut: async (response, run) => (await run()).sendHalf(response).then(() => response.destroy()),
    hold: async (response, run) => {
      const release = released();
      const rest = await (await run()).sendHalf(response);
      await release;
      response.end(rest);
    },
    garble: async (response, run) => {
      const { status, body, headers } = await run();
      new Reply(status, body.map((byte) => byte ^ 0x55), headers).send(response);
    },
  };
}

module.exports = (context) => {
  const routes = [];
  const holds = new EventEmitter().setMaxListeners(0);
  const kinds = faultKinds(() => once(holds, 'release'));
  const faults = context.faults('http.fault', Object.keys(kinds));
  const journal = context.journal('http.requests');
  context.control('http.release', () => void holds.emit('release'));

  async function run(request) {
    for (const { method, pattern, handler, body } of routes) {
      const match = method === request.method && pattern.exec(request.path);
      if (!match) continue;
      if (!isReadable(request, body, `http ${request.method} ${request.path}`)) {
        return new Reply(400, 'unreadable body');
      }
      const params = Object.entries(match.groups ?? {}).map(([k, v]) => [k, decodeURIComponent(v)]);
      const result = await handler({ ...request, params: Object.fromEntries(params) });
      return result instanceof Reply ? result : new Reply(200, result);
    }
    return new Reply(404, 'not found');
  }

  async function serve(incoming, response) {
    try {
      const request = await readRequest(incoming);
      journal.add(summarize(request));
      const fault = faults.take(request);
      if (fault) await kinds[fault.kind](response, () => run(request), fault);
      else (await run(request)).send(response);
    } catch (error) {
      if (!incoming.complete) return; // The client went away.
      console.error(error);
      if (!response.headersSent) new Reply(500, error.message).send(response);
    }
  }

  context.listen('http', http.createServer({ keepAliveTimeout: 0 }, serve), 'http://');

  // `body` is what the handler reads of a JSON body: by default nothing.
  const route = (method) => (pattern, handler, { body = 'any' } = {}) =>
    void routes.push({ method, pattern: toRegExp(pattern), handler, body });
  return {
    get: route('GET'),
    post: route('POST'),
    put: route('PUT'),
    reply: (status, body, headers) => new Reply(status, body, headers),
    serve,
  };
};
