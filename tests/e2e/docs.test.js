'use strict';
// The documents against the engine.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { compose, page, reply, say } = require('./support/chat');
const { Group } = require('./support/groups');
const { sanitizer } = require('./support/sanitizers');
const topics = require('./support/topics');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const ROOT = path.join(__dirname, '../..');
const MAIL_IMPORT_METHODS = ['onSync', 'onStop', 'onShow', 'onUpdate']; // Answers, not events.
const PASSWORD = 'the backup password';

const read = (...parts) => fs.readFileSync(path.join(ROOT, ...parts), 'utf8');
const captures = (text, pattern) => [...text.matchAll(pattern)].map((match) => match[1]);
const namesIn = (cell) => captures(cell, /`(\w+)`/g);

/** The rows, as arrays of cells, of the tables in docs/commands.md with this first heading. */
function rowsUnder(heading) {
  const tables = read('docs/commands.md').split('\n\n');
  return tables
    .filter((table) => table.startsWith(`| ${heading} |`))
    .flatMap((table) => table.trim().split('\n').slice(2))
    .map((row) => row.split('|').slice(1, -1));
}

const documented = (heading) => rowsUnder(heading).flatMap(([first]) => namesIn(first));

/** The words that stand as text literals in the bridge's code. */
function bridgeWords() {
  const sources = ['src/adapterbiz', 'src/addons'].flatMap((folder) =>
    fs
      .readdirSync(path.join(ROOT, folder), { recursive: true })
      .filter((file) => /\.(cpp|h)$/.test(file))
      .map((file) => read(folder, file)),
  );
  return new Set(captures(sources.join(''), /"(\w+)"/g));
}

test('the reference lists each command and each event once', () => {
  const commands = captures(read('src/adapterbiz/commands.inc'), /^LVRX_COMMAND\((\w+)\)/gm);
  assert.deepEqual(documented('Command').sort(), commands.sort());

  const events = [...bridgeWords()].filter(
    (word) => /^(on|memberChanged)[A-Z]/.test(word) && !MAIL_IMPORT_METHODS.includes(word),
  );
  assert.deepEqual(documented('Event').sort(), events.sort());
});

test('the reference names no parameter or member that the bridge lacks', () => {
  const cells = [
    ...rowsUnder('Command').flatMap(([, parameters, answer = '']) => [parameters, answer]),
    ...rowsUnder('Event').map(([, , data]) => data),
    ...rowsUnder('Record').map(([name, members]) => (name.includes('properties') ? '' : members)),
  ];
  const known = bridgeWords();
  assert.deepEqual(cells.flatMap(namesIn).filter((name) => !known.has(name)), []);
});

test('the reference gives every code that the engine declares, each in a header', () => {
  const CODE = /constexpr int (kErr\w+) = (-?\d+);/g;
  const sources = fs
    .readdirSync(path.join(ROOT, 'src'), { recursive: true })
    .filter((file) => /\.(cpp|h)$/.test(file))
    .map((file) => [file, read('src', file)]);
  const outsideHeaders = sources
    .filter(([file]) => file.endsWith('.cpp'))
    .flatMap(([file, text]) => [...text.matchAll(CODE)].map(([, name]) => `${file}: ${name}`));
  assert.deepEqual(outsideHeaders, []);
  const declared = sources.flatMap(([, text]) => [...text.matchAll(CODE)].map(([, , code]) => Number(code)));
  const listed = listedCodes();
  assert.deepEqual([...new Set(declared)].filter((code) => !listed.has(code)).sort(), []);
});

// What the stand-in refuses with reaches the app as the command's code, so each is in the tables.
test('the reference gives every code that the stand-in service refuses with', () => {
  const folder = path.join('tests', 'service', 'services');
  const refused = fs.readdirSync(path.join(ROOT, folder)).flatMap((file) => {
    const text = read(folder, file);
    const named = new Map();
    for (const [, name, code] of text.matchAll(/const ([A-Z_]+) = (\d+);/g)) named.set(name, Number(code));
    for (const [, names, codes] of text.matchAll(/const \[([A-Z_, ]+)\] = \[([\d, ]+)\];/g)) {
      const values = codes.split(',').map(Number);
      names.split(',').forEach((name, at) => named.set(name.trim(), values[at]));
    }
    const codes = captures(text, /\bfail\((\d+|[A-Z_]+),/g);
    return codes.map((code) => (/^\d+$/.test(code) ? Number(code) : named.get(code)));
  });
  assert.ok(refused.length > 0 && refused.every(Number.isInteger), JSON.stringify(refused));
  const listed = listedCodes();
  assert.deepEqual([...new Set(refused)].filter((code) => !listed.has(code)).sort(), []);
});

/** The codes that the tables of codes list, ranges spelled out. */
function listedCodes() {
  const listed = new Set();
  for (const [cell] of rowsUnder('Code')) {
    for (const [, from, to] of cell.matchAll(/(-?\d+)(?: to (-?\d+))?/g)) {
      const [low, high] = [Number(from), Number(to ?? from)].sort((a, b) => a - b);
      for (let code = low; code <= high; code++) listed.add(code);
    }
  }
  return listed;
}

/** The first cells of the table in `file` whose header row begins with `heading`. */
function firstCells(file, heading) {
  const [table = ''] = read(file)
    .split('\n\n')
    .filter((block) => block.startsWith(`| ${heading} |`));
  return table
    .trim()
    .split('\n')
    .slice(2)
    .map((row) => row.split('|')[1]);
}

test('the README lists every setting, and the architecture every layer in its order', () => {
  const settings = captures(read('src/common/settings.h'), /Setting k\w+\{\s*"(LVRX_\w+)"/g);
  const listed = firstCells('README.md', 'Variable').flatMap(namesIn);
  assert.deepEqual(listed.sort(), settings.sort());

  const [layers] = captures(read('scripts/check-layers.js'), /const LAYERS = \[([^;]*)\];/g);
  const described = firstCells('docs/architecture.md', 'Folder under `src/`');
  const folders = described.flatMap((cell) => captures(cell, /`([\w/]+)`/g));
  assert.deepEqual(folders, captures(layers, /'([\w/]+)'/g));
});

test('the commands that are said to answer the empty text do', async (t) => {
  const world = await World.start(t);
  const ann = await world.initialised('ann@one.test');
  const [idle] = rowsUnder('Command').find(([, answer]) => answer.includes('The empty text'));
  for (const funcID of namesIn(idle)) {
    const answer = await ann.call('GetDataAction', JSON.stringify({ funcID, param: {} }));
    assert.equal(answer, '', funcID);
  }
});

const skip = sanitizer && 'an app does not preload a sanitizer';

test("the README's program runs", { skip }, () => {
  const [program] = captures(read('README.md'), /```js\n([^]*?)```/g);
  const { status, stderr } = spawnSync(process.execPath, ['-e', program], {
    cwd: ROOT,
    stdio: ['ignore', 'ignore', 'pipe'],
    encoding: 'utf8',
    timeout: 120_000,
  });
  assert.deepEqual({ status, stderr }, { status: 0, stderr: 'bob@one.test reads 你好\n' });
});

// An app's first steps as the commands' reference tells them, with the codes that it meets on the way:
// each is in the tables.
test('an account reaches a second device by backup, restore and login; the codes of the ways that fail are listed', async (t) => {
  const world = await World.start(t);
  const [ann, bob, carl] = await world.loggedIn('ann@one.test', 'bob@one.test', 'carl@two.test');
  const quarid = ann.address;
  const met = [];
  const answers = async (user, name, params, answer) => {
    assert.deepEqual(await user.cmd(name, params), answer, name);
    met.push(answer.code);
  };

  const laptop = await world.initialised(quarid);
  await answers(laptop, 'login', { quarid }, { code: 403, desc: 'login response unavailable' });
  await answers(laptop, 'registerQuarid', { quarid }, { code: 409, desc: 'address is taken' });
  const backUpPath = path.join(world.folder, 'backups');
  const { desc: filePath } = await ann.ok('backupVkm', { quarid, pwd: PASSWORD, backUpPath });
  await answers(ann, 'backupVkm', { quarid, pwd: 'abc', backUpPath }, { code: 10000010, desc: 'Backup Failed' });
  for (const [params, code] of [
    [{ pwd: 'abc' }, 10000005],
    [{ pwd: 'a wrong password' }, 10000005],
    [{ filePath: path.join(backUpPath, 'missing.cfs') }, 10000004],
  ]) {
    await answers(laptop, 'restoreVkm', { quarid, pwd: PASSWORD, filePath, ...params }, { code, desc: 'internal error' });
  }
  await answers(laptop, 'restoreVkm', { quarid, pwd: PASSWORD, filePath }, { code: 0, desc: quarid });
  await laptop.login();
  const msgId = await say(bob, ann, 'to both devices');
  await Promise.all([ann, laptop].map((device) => device.waitForEvent('onRecvMsg', { msgId })));

  // A file that is not there is refused by the transfer's event, not by the command.
  const missing = { quarid, filePath: path.join(world.folder, 'missing.txt'), identifier: 'gone' };
  await answers(ann, 'uploadFile', missing, { code: 0, desc: 'gone' });
  const { code, desc, success } = await ann.waitForEvent('onUploadFinish', { identifier: 'gone' });
  assert.deepEqual({ code, desc, success }, { code: -1, desc: 'file not exist', success: 0 });

  // Who is not a member may neither speak in a group nor invite into it.
  const group = await Group.create(world, 'n', ann);
  const { code: said, desc: why } = await group.say(carl, 'let me in');
  assert.deepEqual({ said, why }, { said: 455, why: 'not a member' });
  const dan = [{ quarid: 'dan@two.test', memberName: 'Dan' }];
  await answers(carl, 'inviteUsersToGroup', group.params(carl, { groupMembers: dan }), { code: 455, desc: 'not a member' });

  // After a logout the history stays readable, and nothing more is stored or sent.
  await answers(laptop, 'logout', { quarid }, { code: 0, desc: 'logout success' });
  const sessionId = laptop.sessionWith(bob);
  assert.equal(JSON.parse((await laptop.ok('getMessage', { sessionId, msgId })).message).msgId, msgId);
  await answers(laptop, 'sendMessage', await compose(laptop, bob, 'after'), { code: 10010, desc: 'fail to save message' });
  await answers(laptop, 'login', { quarid }, { code: 403, desc: 'login response unavailable' });

  const listed = listedCodes();
  const failures = [...met, code, said].filter((each) => each !== 0);
  assert.deepEqual([...new Set(failures)].filter((each) => !listed.has(each)), []);
});

test("a group's refusals are as the tables give them, and a group that is gone leaves the list", async (t) => {
  const world = await World.start(t);
  const [ann, bob, carl] = await world.loggedIn('ann@one.test', 'bob@one.test', 'carl@two.test');
  const group = await Group.create(world, 'n', ann);
  await group.admit(bob);
  const answer = async (user, name, params) => {
    const { code, desc } = await group.cmd(user, name, params);
    return { code, desc };
  };
  const accept = { accepted: 1, inviteeName: 'Bob' };
  assert.deepEqual(await answer(bob, 'replyJoinGroupInvitation', accept), { code: 465, desc: 'a member already' });
  assert.deepEqual(await answer(carl, 'replyJoinGroupInvitation', accept), { code: 403, desc: 'not invited' });
  const again = { creatorQuarid: ann.address, groupName: 'Team', creatorName: 'Ann' };
  assert.deepEqual(await answer(ann, 'registerGroup', again), { code: 409, desc: 'address is taken' });
  await group.ok(ann, 'disbandGroup', { name: 'Ann' });
  const gone = { code: 552, desc: 'no such group' };
  assert.deepEqual(await answer(bob, 'getGroupInfoFromServerWithoutMember', { status: -1 }), gone);
  const { groupList = [] } = await bob.cmd('getGroupListFromLocal', { quarids: [bob.address] });
  assert.deepEqual(groupList.map(({ groupQuarid }) => groupQuarid), []);
  const listed = listedCodes();
  assert.deepEqual([465, 403, 409, 552].filter((code) => !listed.has(code)), []);
});

test('a session read reaches the other device; a thread, a topic and a page of mentions stay where they were read', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const laptop = await world.secondDevice(bob);
  await laptop.login();
  const devices = [bob, laptop];
  const heard = (name, filter) => Promise.all(devices.map((device) => device.waitForEvent(name, filter)));

  const parent = await say(ann, bob, 'a question');
  const answer = await reply(ann, bob, parent, 'an answer');
  await heard('onRecvMsg', { msgId: answer });
  const topicId = await topics.post(ann, 'a plan', { to: [bob] });
  await heard('onRecvNewTopicMessage');
  await topics.reply(ann, topicId, 'a step');
  await heard('onRecvTopicReply');
  const group = await Group.create(world, 'n', ann);
  await group.admit(bob);
  const { msgId: mention } = await group.say(ann, 'look, Bob', { atQuarids: bob.address });
  await heard('onRecvMsg', { msgId: mention });
  await ann.waitForEvent('onRecvMsg', { msgId: mention }); // The sender's own device hears it too.


  const chat = bob.sessionWith(ann);
  const unread = async (device, params) => (await device.ok('getSessionUnreadCount', params)).unReadCount;
  const marks = async (device) => ({
    session: await unread(device, { sessionId: chat }),
    thread: await unread(device, { sessionId: chat, parentMsgId: parent }),
    mentions: await unread(device, { sessionId: device.sessionWith(group), atFlag: 1 }),
    group: (await group.ok(device, 'getUnreadCount')).unreadCount,
    badge: (await device.ok('getQuaridUnreadCount', {})).count,
  });
  const before = { session: 1, thread: 1, mentions: 1, group: 1, badge: 3 };
  assert.deepEqual([await marks(bob), await marks(laptop)], [before, before]);

  await bob.ok('enterReplySession', { sessionId: chat, parentMsgId: parent });
  await bob.ok('clearTopicUnreadCount', { sessionId: bob.sessionWith(topicId) });
  await group.ok(bob, 'getMessageList', { atFlag: 1 });
  await bob.ok('clearUnreadCount', { sessionId: chat }); // The one that travels, and comes last.
  await laptop.waitForEvent('onSyncUnreadCount', { myQuarid: bob.address });
  // The group's own count is not the mentions': the group stays unread on both until it is read.
  const read = { session: 0, thread: 0, mentions: 0, group: 1, badge: 1 };
  assert.deepEqual([await marks(bob), await marks(laptop)], [read, { ...before, session: 0, badge: 2 }]);

  // A full history merges pages: replies are only in the thread's, mentions only with `atFlag`.
  const ids = (messages) => messages.map((message) => message.msgId);
  assert.deepEqual(ids(await page(laptop, ann, { pageSize: 50, bodyType: [1] })), [parent]);
  const thread = await laptop.ok('getReplyList', { sessionId: chat, parentMsgId: parent });
  assert.deepEqual(ids(thread.messages), [answer]);
  const listed = async (atFlag) => ids(await group.history(laptop, { atFlag, bodyType: [1] }));
  assert.deepEqual([await listed(0), await listed(1)], [[], [mention]]);
});

test("a peer's card renames the contact and keeps its remark; pinyin finds names in full, never texts", async (t) => {
  const world = await World.start(t);
  const [ann, bob, carl] = await world.loggedIn('ann@one.test', 'bob@one.test', 'carl@two.test');
  const laptop = await world.secondDevice(ann);
  await laptop.login();
  const remark = 'Carl 王小明';
  const contact = { myQuarid: ann.address, quarid: carl.address, type: 1, status: 1, src: 0, name: '王小明', ext: remark };
  await ann.ok('createContact', contact);
  await world.service.call('groups.open', { domain: 'one.test' });
  const team = { creatorQuarid: ann.address, groupQuarid: 'd.team@one.test', groupName: '团队', creatorName: 'Ann' };
  await ann.ok('registerGroup', team);
  const text = await say(bob, ann, '我们在北京见');
  await ann.waitForEvent('onRecvMsg', { msgId: text });

  const finds = async (command, searchTxt) => {
    const { code } = await ann.cmd(command, { quarid: ann.address, searchTxt, sessionId: '' });
    return code === 0;
  };
  for (const [command, searchTxt, found] of [
    ['searchContact', 'wangxiaoming', true],
    ['searchContact', 'xiaoming', true],
    ['searchContact', 'wang xiao ming', true],
    ['searchContact', 'wxm', false],
    ['searchSession', 'wangxiaoming', true],
    ['searchGroup', 'tuandui', true],
    ['searchGroup', 'td', false],
    ['searchMsg', '北京', true],
    ['searchMsg', 'beijing', false],
  ]) {
    assert.equal(await finds(command, searchTxt), found, `${command} ${searchTxt}`);
  }

  const vcard = 'BEGIN:VCARD\nVERSION:3.0\nN:carl\nFN:carl\nEND:VCARD';
  const card = { from: carl.address, to: ann.address, chatType: 0, msgType: 0, bodyType: 4 };
  const { msgId } = await carl.cmd('createMessage', { ...card, content: { desc: carl.address, feedId: vcard } });
  await carl.ok('sendMessage', { msgId, sessionId: carl.sessionWith(ann) });
  for (const device of [ann, laptop]) {
    const shown = async () => {
      const { contact: { name, ext } = {} } = await device.cmd('isInContact', { myQuarid: ann.address, quarid: carl.address });
      return name === 'carl' && { name, ext };
    };
    assert.deepEqual(await waitUntil(shown, 'the card'), { name: 'carl', ext: remark });
  }
});
