'use strict';
// A hostile HTTP server in front of the stand-in: whatever it sends, the host lives, the engine's
// memory and log stay small, and each command answers in its time with the code that says what
// went wrong.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { test } = require('node:test');
const { World } = require('./support/world');

const MIB = 2 ** 20;
// Lowered for the test, so that a row takes little time.
const LIMITS = {
  LVRX_REPLY_LIMIT: String(MIB),
  LVRX_DOWNLOAD_LIMIT: String(8 * MIB),
  LVRX_COMMAND_HTTP_SECONDS: '3',
};
const HUGE_BYTES = 64 * MIB;
// The command's own time-out and more than enough for a loaded machine under a sanitizer.
const MOST_COMMAND_MS = 3_000 + 12_000;
const MOST_PEAK_GROWTH_MIB = 200;
const MOST_LOG_BYTES = 4 * MIB;

const CHUNK = Buffer.alloc(64 * 1024, 'a');

/** Writes `next()` chunks while the client reads, until it is gone or `next` gives none. */
function pour(response, next, pauseMs = 0) {
  const step = () => {
    for (;;) {
      if (response.destroyed) return;
      const chunk = next();
      if (!chunk) return void response.end();
      if (pauseMs) return void (response.write(chunk) && setTimeout(step, pauseMs));
      if (!response.write(chunk)) return void response.once('drain', step);
    }
  };
  step();
}

/** What the hostile server answers in place of the service. */
const MODES = {
  endless: (response) => {
    response.writeHead(200, { 'content-type': 'application/json' });
    response.write('{"code":200,"data":{"pubKey":"');
    pour(response, () => CHUNK);
  },
  huge: (response) => {
    const head = Buffer.from('{"code":200,"data":{"pubKey":"');
    let left = HUGE_BYTES - head.length;
    response.writeHead(200, { 'content-type': 'application/json', 'content-length': HUGE_BYTES });
    response.write(head);
    pour(response, () => {
      if (left <= 0) return undefined;
      const chunk = CHUNK.subarray(0, Math.min(left, CHUNK.length));
      left -= chunk.length;
      return chunk;
    });
  },
  // One byte at a time, never done.
  trickle: (response) => {
    response.writeHead(200, { 'content-type': 'application/json' });
    pour(response, () => Buffer.from('{'), 100);
  },
  // More than a file's size holds, announced.
  colossal: (response) => {
    const announced = { 'content-type': 'application/octet-stream', 'content-length': 2 ** 31 };
    response.writeHead(200, announced);
    pour(response, () => CHUNK);
  },
  // The key service's word that it has no key for the address.
  absent: (response) => {
    response.writeHead(200, { 'content-type': 'application/json' });
    response.end('{"code":404,"message":"no such address"}');
  },
  // Below the size limit, and far more than a log line should hold.
  garbage: (response) => {
    response.writeHead(200, { 'content-type': 'application/json' });
    response.end(Buffer.from(`\u0000<html>not json {"code":200 ${'x'.repeat(512 * 1024)}`));
  },
};

/**
 * Passes every request on to the stand-in, with the stand-in's URL in replies changed to its own,
 * so that the engine asks it for everything. A request that fits `hostile.match` gets the mode.
 */
async function startHostileServer(t, serviceUrl) {
  const hostile = { match: null, mode: null, hits: 0 };
  const server = http.createServer((request, response) => {
    const routes = [[hostile.match, hostile.mode], ...(hostile.more ?? [])];
    const route = routes.find(([match]) => match?.test(request.url));
    if (route) {
      hostile.hits++;
      return MODES[route[1]](response);
    }
    const target = new URL(request.url, serviceUrl);
    const forwarded = http.request(target, { method: request.method, headers: request.headers }, (reply) => {
      const parts = [];
      reply.on('data', (part) => parts.push(part));
      reply.on('end', () => {
        let body = Buffer.concat(parts);
        if (/json/.test(reply.headers['content-type'] ?? '')) {
          body = Buffer.from(body.toString().replaceAll(serviceUrl, server.url));
        }
        response.writeHead(reply.statusCode, { ...reply.headers, 'content-length': body.length });
        response.end(body);
      });
    });
    forwarded.on('error', () => response.destroy());
    request.pipe(forwarded);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.url = `http://127.0.0.1:${server.address().port}`;
  t.after(() => {
    server.closeAllConnections();
    return new Promise((resolve) => server.close(resolve));
  });
  return { url: server.url, hostile };
}

/** Ann and Bob, registered, whose engines ask the hostile server for everything. */
async function hostileWorld(t) {
  const world = await World.start(t);
  const server = await startHostileServer(t, world.service.endpoints.http);
  const options = { routerUrl: server.url, env: LIMITS };
  const [ann, bob] = [world.user('ann@one.test', options), world.user('bob@one.test', options)];
  await Promise.all([ann.init(), bob.init()]);
  await Promise.all([ann.register(), bob.register()]);
  return { world, server, ann, bob };
}

/** Runs in the engine's process: its peak resident memory in MiB. */
function peakMib({ require }) {
  const status = require('node:fs').readFileSync('/proc/self/status', 'utf8');
  return Number(status.match(/^VmHWM:\s+(\d+)/m)[1]) / 1024;
}

/** Runs in the engine's process: the command's answer and how long it took. */
function timedCommand(host, name, params) {
  const started = Date.now();
  const answer = JSON.parse(host.command(name, params));
  return { answer, ms: Date.now() - started };
}

// What a command answers to each mode: 4 for a reply that cannot be used, 5 for none in time.
const LOOKUP_CODES = { garbage: 4, huge: 4, trickle: 5, endless: 4 };

const REQUESTS = {
  key: { match: /^\/publish\/quarids\//, address: () => 'bob@one.test' },
  hosts: { match: /^\/domains\/[^/]+\/hosts/, address: (mode) => `carl@hosts-${mode}.test` },
  router: { match: /^\/routers\//, address: (mode) => `dora@router-${mode}.test` },
};

test('a hostile server cannot exhaust memory, fill the log, block a command or pass as another failure', async (t) => {
  const { world, server, ann, bob } = await hostileWorld(t);
  await bob.stop();
  const filePath = path.join(ann.folder, 'report.txt');
  fs.writeFileSync(filePath, 'a small file');
  assert.equal((await ann.cmd('getQuaridStatus', { quarid: ann.address })).code, 0);
  const basePeak = await ann.run(peakMib);

  const lookups = Object.entries(REQUESTS).flatMap(([kind, { match, address }]) =>
    Object.entries(LOOKUP_CODES).map(([mode, code]) => ({
      ...{ kind, mode, match, code },
      command: ['getQuridDetailFromServer', { quarid: address(mode) }],
    })),
  );
  const statuses = Object.entries(LOOKUP_CODES).map(([mode, code]) => ({
    ...{ kind: 'status', mode, match: /^\/quaridStatus/, code },
    command: ['getQuaridStatus', { quarid: ann.address }],
  }));
  const uploads = ['huge', 'endless'].map((mode) => ({
    ...{ kind: 'upload', mode, match: /^\/uploadFile/, code: -9, event: 'onUploadFinish' },
    command: ['uploadFile', { quarid: ann.address, filePath, isCompress: 0, identifier: `upload ${mode}` }],
  }));
  // A download may have the size that its server announces, past the limit for one that does not.
  const downloads = Object.entries({ huge: 0, endless: -9, colossal: -9 }).map(([mode, code]) => ({
    ...{ kind: 'download', mode, match: /^\/files\/hostile/, code, event: 'onDownloadFinish' },
    command: [
      'downloadFile',
      {
        ...{ quarid: ann.address, url: `${server.url}/files/hostile`, identifier: `download ${mode}` },
        toPath: path.join(ann.folder, `${mode}.bin`),
      },
    ],
  }));

  const rows = [...lookups, ...statuses, ...uploads, ...downloads];
  for (const { kind, mode, match, code, command, event } of rows) {
    const row = `${kind} ${mode}`;
    Object.assign(server.hostile, { match, mode, hits: 0 });
    const [name, params] = command;
    const { answer, ms } = await ann.run(timedCommand, name, params);
    assert.ok(ms < MOST_COMMAND_MS, `${row}: ${name} took ${ms} ms`);
    if (event) {
      const finished = await ann.waitForEvent(event, { identifier: row });
      assert.equal(finished.code, code, `${row}: ${JSON.stringify(finished)}`);
      if (code === 0) {
        assert.equal(fs.statSync(params.toPath).size, HUGE_BYTES, row);
        fs.rmSync(params.toPath);
      } else {
        assert.ok(finished.desc, row);
        if (params.toPath) assert.ok(!fs.existsSync(params.toPath), `${row}: the partial file stays`);
      }
    } else {
      assert.equal(answer.code, code, `${row}: ${JSON.stringify(answer)}`);
      assert.ok(answer.desc, `${row}: no desc`);
      assert.notEqual(answer.accout_type, 'invalid', `${row}: a failure reads as "no key"`);
    }
    assert.ok(server.hostile.hits > 0, `${row}: the hostile server was not asked`);
    const grown = (await ann.run(peakMib)) - basePeak;
    assert.ok(grown < MOST_PEAK_GROWTH_MIB, `${row}: the peak grew by ${grown} MiB`);
  }

  server.hostile.match = null;
  const found = await ann.cmd('getQuridDetailFromServer', { quarid: bob.address });
  assert.equal(found.code, 0, 'the key is found once the server behaves');
  assert.equal(found.pubKey, await world.service.call('keys.get', { address: bob.address }));
  assert.deepEqual(
    fs.readdirSync(ann.folder).filter((name) => name.endsWith('.bin') || name.includes('.part')),
    [],
  );
  assert.deepEqual(await ann.stop(), { code: 0, signal: null });
  const logged = ann.logs().length + ann.output().length;
  assert.ok(logged < MOST_LOG_BYTES, `${logged} bytes logged`);
});

test('a send whose key lookup fails answers that failure, and goes once the server behaves', async (t) => {
  const { server, ann, bob } = await hostileWorld(t);
  await Promise.all([ann.login(), bob.login()]);

  // What each device should hold at the end: every message, failed first, then sent again.
  const sent = [];
  for (const [mode, code] of [['garbage', 4], ['trickle', 5]]) {
    Object.assign(server.hostile, { match: /^\/publish\/quarids\//, mode, hits: 0 });
    const { msgId } = await ann.cmd('createMessage', {
      ...{ from: ann.address, to: bob.address, chatType: 0, msgType: 0, bodyType: 1 },
      content: { text: `sent through ${mode}` },
    });
    const draft = { msgId, sessionId: ann.sessionWith(bob) };
    const answer = await ann.cmd('sendMessage', draft);
    assert.equal(answer.code, code, `${mode}: ${JSON.stringify(answer)}`);
    assert.ok(server.hostile.hits > 0, `${mode}: the hostile server was not asked`);
    sent.push(draft);
  }

  server.hostile.match = null;
  for (const draft of sent) {
    await ann.ok('sendMessage', draft);
    await bob.waitForEvent('onRecvMsg', { msgId: draft.msgId });
  }
  assert.deepEqual(
    (await bob.cmd('getMessageList', { sessionId: bob.sessionWith(ann), pageSize: 10 })).msgList
      .map((text) => JSON.parse(text).msgId)
      .sort(),
    sent.map(({ msgId }) => msgId).sort(),
  );
});

test('a key lookup that one of several hosts failed does not read as "no key"', async (t) => {
  const world = await World.start(t);
  const server = await startHostileServer(t, world.service.endpoints.http);
  const ann = world.user('ann@one.test', { routerUrl: server.url, env: LIMITS });
  await ann.init();
  const service = world.service.endpoints.http;
  // Each router domain sends the key lookups to a path of its own on the hostile server.
  for (const domain of ['broken.test', 'empty.test']) {
    const url = `${service}/${domain.split('.')[0]}`;
    await world.service.call('router.url', { domain, key: 'registration.service', url });
  }
  server.hostile.more = [
    [/^\/broken\//, 'garbage'],
    [/^\/empty\//, 'absent'],
  ];
  const orders = {
    'failed first': ['broken.test', 'empty.test'],
    'failed last': ['empty.test', 'broken.test'],
  };
  for (const [order, routers] of Object.entries(orders)) {
    const domain = `${order.replace(' ', '-')}.test`;
    const hosts = await Promise.all(
      routers.map((name) => world.service.call('router.domain', { domain: name })),
    );
    await world.service.call('router.hosts', { domain, hosts });
    const answer = await ann.cmd('getQuridDetailFromServer', { quarid: `eve@${domain}` });
    assert.equal(answer.code, 4, `${order}: ${JSON.stringify(answer)}`);
    assert.notEqual(answer.accout_type, 'invalid', `${order}: a failure reads as "no key"`);
  }
  server.hostile.more = [[/^\/(broken|empty)\//, 'absent']];
  const answer = await ann.cmd('getQuridDetailFromServer', { quarid: 'eve@failed-first.test' });
  assert.equal(answer.code, 10004, 'once every host answers, "no key" is their word');
});

test("a gateway's long replies are logged cut", async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  // Far below the gateway's frame limit, and far more than a log line should hold.
  const padding = 'x'.repeat(8 * MIB);
  const rows = [
    ['createContact', { space: 5, command: 1 }, () => ({
      ...{ myQuarid: ann.address, quarid: 'cat@one.test', name: 'Cat', type: 1, status: 1 },
    })],
    ['sendMessage', { space: 1, command: 1 }, async () => {
      const { msgId } = await ann.cmd('createMessage', {
        ...{ from: ann.address, to: bob.address, chatType: 0, msgType: 0, bodyType: 1 },
        content: { text: 'hello' },
      });
      return { msgId, sessionId: ann.sessionWith(bob) };
    }],
  ];
  for (const [name, match, params] of rows) {
    const command = [name, await params()];
    const payload = `not JSON ${padding}`;
    await world.service.call('gateway.fault', { kind: 'answer', match, payload });
    const answer = await ann.cmd(...command);
    assert.notEqual(answer.code, 0, `${name}: ${JSON.stringify(answer)}`);
  }
  // The log is whole once the process has ended. Any one reply logged whole would pass this.
  assert.deepEqual(await ann.stop(), { code: 0, signal: null });
  const logged = ann.logs().length + ann.output().length;
  assert.ok(logged < MOST_LOG_BYTES, `${logged} bytes logged`);
});
