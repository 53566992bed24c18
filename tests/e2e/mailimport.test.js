'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { ImapServer } = require('./support/imapserver');
const { World } = require('./support/world');

const EVENT = 'onSyncEmailDownload';
const STOPPED = 1;
const FINISHED = 2;
const LONG_IMPORT_MS = 300_000;

function mail(number, from = 'From: Bob <bob@mail.test>\r\n') {
  const date = new Date(Date.UTC(2019, 0, 1, 0, number)).toUTCString();
  return `${from}Date: ${date}\r\nSubject: mail ${number}\r\n\r\n${`text ${number} ü\r\n`.repeat(50)}`;
}

const mails = (count, uidOf = (n) => n) =>
  Object.fromEntries(Array.from({ length: count }, (_, i) => [uidOf(i + 1), mail(i + 1)]));

async function setUp(t, mailbox, env = {}) {
  const world = await World.start(t);
  const imap = await ImapServer.start(t, mailbox);
  const ann = await world.initialised('ann@one.test', { env: { LVRX_EXTRA_CA_FILE: imap.caFile, ...env } });
  const root = path.join(ann.folder, 'my mail', 'box');
  const command = (params) => ann.cmd('syncOuterEmail', { path: root, ...params });
  const start = async (params) => {
    assert.deepEqual(await command({ ...imap.login, ...params }), { method: 'onSync', code: 0, param: 0 });
  };
  // The next event that tells of more than a handled mail.
  const outcome = () => ann.waitForEvent(EVENT, ({ code }) => code !== 0, LONG_IMPORT_MS);
  const download = (params) => start(params).then(outcome);
  const show = async (params) => (await command({ show: false, ...params })).result;
  return { imap, ann, root, command, start, outcome, download, show };
}

const folderNames = (count) => Array.from({ length: count }, (_, i) => `Project number ${i}`);

test('a mailbox is imported once, over TLS, and can be browsed', async (t) => {
  const mailbox = {
    INBOX: mails(1700),
    'Sent Items': mails(600, (n) => n * 5_000_000),
    'Entw&APw-rfe.50%;a?b#': { 7: mail(1, '') }, // Its parent cannot be selected.
    Empty: {},
  };
  const total = 2301;
  const { imap, ann, root, command, download, show } = await setUp(t, mailbox);
  assert.deepEqual(await show(), []);

  assert.deepEqual(await download(), { code: FINISHED, now: total, total });
  assert.equal(ann.events.named(EVENT, { code: 0, total }).length, total);
  assert.equal(fs.readdirSync(root).length, total);
  for (const [folder, originals] of Object.entries(mailbox)) {
    for (const [uid, original] of Object.entries(originals)) {
      assert.equal(fs.readFileSync(path.join(root, `${folder}${uid}.eml`), 'utf8'), `${original}\0`);
    }
  }
  assert.match(imap.sent, /STARTTLS/);
  assert.doesNotMatch(imap.sent, /LOGIN|AUTHENTICATE/);

  assert.deepEqual(
    Object.fromEntries((await show()).map(({ folder, count }) => [folder, count])),
    { INBOX: 1700, 'Sent Items': 600, 'Entw&APw-rfe.50%;a?b#': 1, Empty: 0 },
  );
  const page = await show({ folder: 'INBOX', page: 1, count: 2 });
  assert.deepEqual(page.map((row) => [row.path, row.date]), [
    [`${root}/INBOX1698.eml`, '2019-01-02 04:18:00'],
    [`${root}/INBOX1697.eml`, '2019-01-02 04:17:00'],
  ]);
  assert.deepEqual(JSON.parse(page[0].ext), { other: 'bob@mail.test', isMySelf: false, subject: 'mail 1698' });
  assert.deepEqual(await show({ folder: 'INBOX', page: 2 ** 30, count: 4 }), []);
  assert.deepEqual(await command({ update: true, stop: 'no boolean', file: page[0].path, ext: 'read' }), {
    method: 'onUpdate',
    code: 0,
    param: 0,
    result: '',
  });

  fs.rmSync(root, { recursive: true });
  assert.deepEqual(await download(), { code: FINISHED, now: total, total });
  assert.ok(!fs.existsSync(root), 'a mail was fetched again');
  assert.equal((await show({ folder: 'INBOX' }))[2].ext, 'read');

  await ann.stop();
  assert.ok(!(ann.logs() + ann.output()).includes(imap.login.pwd));
});

test('an import ends when it is stopped, when a mail vanishes and when the host exits', async (t) => {
  const total = 300;
  const midway = 50_000;
  const { imap, ann, root, command, start, outcome, show } = await setUp(t, { INBOX: mails(total) });
  const startAndHold = (params) => Promise.all([imap.holdAfter(midway), start(params)]);
  assert.deepEqual(await command({ stop: true }), { method: 'onStop', code: -1 });

  await startAndHold();
  const { param: handled } = await command({ stop: false });
  imap.release();
  const stopped = await outcome();
  assert.equal(stopped.code, STOPPED);
  assert.ok(handled > 0 && stopped.now - handled <= 1, `${handled}, then ${stopped.now}`);
  assert.deepEqual(await show(), []);

  await startAndHold({ path: `${root}-2` });
  const exit = ann.stop();
  imap.release();
  assert.deepEqual(await exit, { code: 0, signal: null });
  await ann.restart();

  await startAndHold();
  imap.deleteMail('INBOX', total - 1);
  imap.release();
  assert.deepEqual(await outcome(), { code: FINISHED, now: total - 1, total, fail: 1 });
});

test('what keeps an import from working is reported', async (t) => {
  const { imap, root, download, show } = await setUp(t, { INBOX: mails(2) });
  const plain = await ImapServer.start(t, { INBOX: mails(2) }, { tls: false });
  const refusals = [
    [{ server: 'localhost' }, 60], // Not the certificate's name.
    [{ server: 'x@127.0.0.1' }, 3],
    [{ port: 'none' }, 3],
    [plain.login, 64], // It would take the password in the clear.
  ];
  for (const [params, code] of refusals) assert.deepEqual(await download(params), { code, now: 0, total: 0 });
  for (const { sent } of [imap, plain]) {
    assert.doesNotMatch(sent, /LOGIN|AUTHENTICATE/);
    assert.ok(!sent.includes(imap.login.pwd));
  }
  assert.match(plain.sent, /CAPABILITY/);

  fs.writeFileSync(path.dirname(root), 'a file where a folder should be');
  assert.deepEqual(await download(), { code: FINISHED, now: 0, total: 2, fail: 2 });
  assert.deepEqual(await show({ folder: 'INBOX' }), []);
  fs.rmSync(path.dirname(root));
  assert.deepEqual(await download(), { code: FINISHED, now: 2, total: 2 });

  assert.deepEqual(await download({ pwd: 'wrong' }), { code: 67, now: 0, total: 0 });
});

test('a thousand folders without a mail are an import that finishes', async (t) => {
  const names = folderNames(1000);
  const { download, show } = await setUp(t, Object.fromEntries(['INBOX', ...names].map((name) => [name, {}])));
  assert.deepEqual(await download(), { code: FINISHED, now: 0, total: 0 });
  assert.equal((await show()).length, names.length + 1);
});

// All of a mail and of a listing is held in memory, so a server cannot make either as large as it
// likes: past its bound it is refused, and the import goes on with the rest.
test('a mail or a listing larger than its bound is refused, and the rest is imported', async (t) => {
  const mailBytes = 100_000;
  const replyBytes = 16_384;
  const huge = mail(2) + `${'x'.repeat(78)}\r\n`.repeat(Math.ceil((2 * mailBytes) / 80));
  const env = { LVRX_DOWNLOAD_LIMIT: String(mailBytes), LVRX_REPLY_LIMIT: String(replyBytes) };
  const { ann, root, download, show } = await setUp(t, { INBOX: { 1: mail(1), 2: huge, 3: mail(3) } }, env);
  assert.deepEqual(await download(), { code: FINISHED, now: 2, total: 3, fail: 1 });
  assert.deepEqual(fs.readdirSync(root).sort(), ['INBOX1.eml', 'INBOX3.eml']);
  assert.deepEqual((await show({ folder: 'INBOX' })).map((row) => path.basename(row.path)), ['INBOX3.eml', 'INBOX1.eml']);
  assert.match(ann.logs(), new RegExp(`the mail 2 of INBOX is larger than ${mailBytes} bytes, it is not imported`));

  assert.deepEqual(await download(), { code: FINISHED, now: 2, total: 3, fail: 1 });
  assert.deepEqual(await ann.stop(), { code: 0, signal: null });

  const folders = Object.fromEntries(['INBOX', ...folderNames(1000)].map((name) => [name, {}]));
  const many = await setUp(t, folders, env);
  const CURLE_FILESIZE_EXCEEDED = 63;
  assert.deepEqual(await many.download(), { code: CURLE_FILESIZE_EXCEEDED, now: 0, total: 0 });
  assert.deepEqual(await many.show(), []);
  assert.deepEqual(await many.ann.stop(), { code: 0, signal: null });
});
