'use strict';
// Chat databases written by older releases, and damaged ones.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { say } = require('./support/chat');
const { rootOnly } = require('./support/rootonly');
const { waitUntil } = require('./support/wait');
const { World } = require('./support/world');

const PAGE_SIZE = 4096;

// The chat database's schema as releases of stored versions 3 to 20 created it. "string" gives a
// column numeric affinity, which stores "007" as 7.
const OLD_SCHEMA = [
  ...Array.from({ length: 10 }, (_, n) => [
    `CREATE TABLE IF NOT EXISTS Message${n} (sessionId text COLLATE NOCASE,chatType int,'from' text COLLATE NOCASE,'to' text COLLATE NOCASE,msgId text NOT NULL UNIQUE,seqId int,msgType int,bodyType int,readed int,timestamp INT8,content text,fileFormat text,eventType int,aliveStatus int,status int,ackStatus int,priority int,deliveredToReceiver int,ext text,parentMsgId text,lastReplyMsgId text,lastReplyMsgTime INT8,replyCount int,unreadReplyCount int,atQuarids text,lastSyncTimestamp INT8 default 0,nickName text,primary key (msgId));`,
    `create INDEX if not exists Message${n}_index on Message${n}('sessionId' asc, 'msgId' asc,'seqId' asc,'msgType' asc,'from' asc,'to' ASC);`,
  ]).flat(),
  "CREATE TABLE IF NOT EXISTS Session( sessionId text NOT NULL COLLATE NOCASE, myQuarid text NOT NULL default ' ' COLLATE NOCASE, chatType int, talkerQuarid text NOT NULL default ' ' COLLATE NOCASE, title text, titlePinyin text, lastMsgId text, lastMsgTime INT8, unreadCount int, msgTableName text, status int, lastEventSeqId int, syncMethod int, myCardId int, ext text, draft string, stickMsgId string, groupAtMsgCount int default 0, avatar text, lastSyncTime int8 default 0,PRIMARY KEY(sessionId));",
  "CREATE INDEX if not exists Session_index ON Session( 'sessionId' ASC, 'chatType' asc, 'myQuarid' asc, 'lastMsgId' asc, 'talkerQuarid' asc);",
  "CREATE TABLE IF NOT EXISTS Topic( sessionId text NOT NULL COLLATE NOCASE, myQuarid text NOT NULL default '' COLLATE NOCASE, proposerQuarid text NOT NULL default '' COLLATE NOCASE, receiverQuarids text NOT NULL default '' COLLATE NOCASE, ccQuarids text NOT NULL default '' COLLATE NOCASE, title text, titlePinyin text, createTime INT8, unreadReplyCount int, replyCount int, status int, aliveStatus int, lastEventSeqId int, lastMsgTime INT8, lastMsgId text, content text, bodyType int, ext text, seqId INT8, readed int default 0, sessionStatus int default 1, draft text, msgTableName text, PRIMARY KEY(sessionId));",
  'CREATE TABLE IF NOT EXISTS Contact( quarid text not null collate nocase, type int, myQuarid text collate nocase, cardContent text, myCardId int, pubKey text, isEmail int, status int, src int, latestCardContent text, ext text, name text, namePinyin text, avatar text, title text, org text, srcUrl text, cardEdited int, userOrder int, detailUrl text, primary key(quarid,myQuarid));',
  "create index if not exists Contact_index on Contact('quarid','myQuarid');",
  "create index if not exists Contact_org_index on Contact('org');",
  "create index if not exists Contact_userOrder_index on Contact('userOrder' asc);",
  'CREATE TABLE IF NOT EXISTS GroupInfo( groupQuarid text not null COLLATE NOCASE PRIMARY KEY, groupName text, groupNamePinyin text, avatar text, myQuarid text collate nocase, maxNum int default 0, currNum int, version int, creatorQuarid text collate nocase, creatorCard text, groupCard text, agentPubKey text, sharedKey text, admins text, createTime INT8, ext text, groupType int, interactType int, memberTimestamp INT8, config text, chatType int8,remarkName text,remarkNamePinYin text,stickMsgId string);',
  "CREATE INDEX if not exists GroupInfo_index ON GroupInfo('groupQuarid' ASC,'creatorQuarid' ASC,'myQuarid' ASC, 'version' asc);",
  'CREATE TABLE IF NOT EXISTS GroupMember( groupQuarid text not null COLLATE NOCASE, memberQuarid text not null COLLATE NOCASE, cardContent text, amIadmin int, searchAbleContent text, ext text, status int default 0, memberName text, memberNamePinYin text, remarkName text, remarkNamePinYin text, timestamp INT8, PRIMARY KEY(groupQuarid, memberQuarid));',
  "CREATE INDEX if not exists GroupMember_index ON GroupMember('groupQuarid' ASC,'memberQuarid' ASC);",
  'CREATE TABLE IF NOT EXISTS BizCard( quarid text not null COLLATE NOCASE, name text, namePinyin text, avatar text, cardId integer PRIMARY KEY autoincrement, content text, editable int, ext text, title text, org text, isDefault int, isOrg int);',
  "CREATE INDEX if not exists BizCard_index ON BizCard('quarid' ASC, 'cardId' asc);",
  'CREATE TABLE IF NOT EXISTS LogAction( type int, key text not null, body text, PRIMARY KEY(key));',
  "CREATE TABLE IF NOT EXISTS Trash (sessionId text COLLATE NOCASE,chatType int,'from' text COLLATE NOCASE,'to' text COLLATE NOCASE,msgId text NOT NULL UNIQUE,seqId int,msgType int,bodyType int,readed int,timestamp INT8,content text,fileFormat text,eventType int,aliveStatus int,status int,ackStatus int,priority int,deliveredToReceiver int,ext text,parentMsgId text,lastReplyMsgId text,lastReplyMsgTime INT8,replyCount int,unreadReplyCount int,atQuarids text,lastSyncTimestamp INT8 default 0,nickName text,primary key (msgId));",
  "create INDEX if not exists Trash_index on Trash('sessionId' asc, 'msgId' asc,'seqId' asc,'msgType' asc,'from' asc,'to' ASC);",
  'CREATE TABLE IF NOT EXISTS QURID_DOMAIN_EVENT (domain text COLLATE NOCASE,lastSeqId INT8 default 0,lastTopicEventSeqId int8 default 0,primary key (domain));',
  'CREATE TABLE IF NOT EXISTS Department (deptName text,deptId text,deptOrder int,primary key (deptId));',
  "create INDEX if not exists Department_order_index on Department('deptOrder' asc);",
  "create INDEX if not exists Department_name_index on Department('deptName' asc);",
].join('\n');

// What a file of version 12 lacks: the columns that the upgrade steps of 12 and later add.
const NEWER_THAN_12 = `drop index Contact_userOrder_index;
  ${[
    ['Session', 'avatar lastSyncTime'],
    ['GroupInfo', 'config chatType remarkName remarkNamePinYin stickMsgId'],
    ['GroupMember', 'remarkName remarkNamePinYin timestamp'],
    ['Contact', 'userOrder detailUrl'],
  ].flatMap(([table, columns]) => columns.split(' ').map((column) => `alter table ${table} drop ${column};`)).join('\n')}`;

const sqlite = (file, sql) =>
  execFileSync('sqlite3', ['-bail', file, sql], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
const columns = (table) => `select group_concat(name || ' ' || lower(type), ', ') from pragma_table_info('${table}');`;
const chatFiles = (user) => ['', '-wal', '-shm'].map((suffix) => path.join(user.sdkDir, `lvrx_${user.address}.db${suffix}`));

test('a chat database of an older release stores texts of digits as they are', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = ann.sessionWith(bob);
  // An upgraded file has the columns of a new one, in the same order.
  const reference = path.join(ann.folder, 'reference.db');
  const retyped = (text) => text.replace(/(draft|stickMsgId) string/g, '$1 text');
  const expected = retyped(sqlite(reference, `${OLD_SCHEMA} ${columns('Session')} ${columns('GroupInfo')}`));
  for (const version of [20, 12]) {
    await t.test(`version ${version}`, async () => {
      await ann.stop();
      for (const file of chatFiles(ann)) fs.rmSync(file, { force: true });
      sqlite(chatFiles(ann)[0], `${OLD_SCHEMA} ${version < 20 ? NEWER_THAN_12 : ''}
        insert into Session(sessionId, myQuarid, chatType, talkerQuarid, lastMsgTime, draft, stickMsgId)
          values ('kept', '${ann.address}', 0, 'carl@one.test', 5, 'a note', 'm1');
        insert into GroupInfo(groupQuarid, groupName) values ('g@one.test', 'kept');
        pragma user_version = ${version};`);

      await ann.restart();
      await ann.login();
      await ann.ok('getSession', { sessionId, create: 1 });
      for (const content of ['+8613', '1.50', '007']) {
        await ann.ok('setDraft', { sessionId, content });
        assert.deepEqual(ann.query(`select draft, typeof(draft) type from Session where sessionId = '${sessionId}'`), [
          { draft: content, type: 'text' },
        ]);
      }
      await ann.restart();
      assert.equal((await ann.ok('getDraft', { sessionId })).content, '007');

      const [file] = chatFiles(ann);
      assert.equal(sqlite(file, columns('Session') + columns('GroupInfo')), expected);
      assert.equal(
        sqlite(file, `select draft, stickMsgId from Session where sessionId = 'kept';
          select groupName from GroupInfo;
          select group_concat(name) from sqlite_master where name in ('Session_index', 'GroupInfo_index');
          pragma user_version; pragma integrity_check;`),
        'a note|m1\nkept\nSession_index,GroupInfo_index\n22\nok',
      );
    });
  }
});

test('a damaged chat database is kept aside before a new one is made', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = ann.sessionWith(bob);
  await ann.ok('getSession', { sessionId, create: 1 });
  await ann.ok('setDraft', { sessionId, content: 'only on this device' });
  await say(ann, bob, 'before');
  await ann.stop();

  // The page of the message table that holds "before", in the middle of the file.
  const [file] = chatFiles(ann);
  ann.query('pragma wal_checkpoint(truncate)');
  const [{ rootpage }] = ann.query(`select rootpage from sqlite_master where name =
    (select msgTableName from Session where sessionId = '${sessionId}')`);
  const descriptor = fs.openSync(file, 'r+');
  fs.writeSync(descriptor, Buffer.alloc(PAGE_SIZE), 0, PAGE_SIZE, (rootpage - 1) * PAGE_SIZE);
  fs.closeSync(descriptor);

  ann.start();
  await ann.init();
  await ann.login();
  const copyName = new RegExp(`^lvrx_${ann.address}\\.db\\.damaged-\\d+$`);
  const copies = () => fs.readdirSync(ann.sdkDir).filter((name) => copyName.test(name));
  await say(ann, bob, 'after').catch(() => {});
  const [copy] = await waitUntil(() => copies().length > 0 && copies(), 'a kept copy');
  await say(ann, bob, 'and on');
  await ann.stop();

  const kept = path.join(ann.sdkDir, copy);
  assert.equal(fs.statSync(kept).mode & 0o077, 0);
  assert.throws(() => sqlite(kept, 'pragma integrity_check'), /malformed/);
  assert.equal(sqlite(kept, `select draft from Session where sessionId = '${sessionId}'`), 'only on this device');
  assert.equal(ann.query('pragma integrity_check')[0].integrity_check, 'ok');
  assert.ok(ann.logs().includes(`kept as:${kept}`), 'the log tells where the copy lies');
});

// A text of 10 MiB grows the log past its size limit, and SQLite cuts the log back to the limit,
// inside a frame, as it starts over: a log that ends there is no damage.
test('a database whose log was cut back to its size limit opens in place', async (t) => {
  const world = await World.start(t);
  const [ann, bob] = await world.loggedIn('ann@one.test', 'bob@one.test');
  const sessionId = bob.sessionWith(ann);
  await bob.ok('getSession', { sessionId, create: 1 });
  await bob.ok('setDraft', { sessionId, content: 'only on this device' });
  for (const text of ['x'.repeat(10 << 20), 'after the long one']) {
    const msgId = await say(ann, bob, text);
    await bob.waitForEvent('onRecvMsg', { msgId });
  }
  await bob.stop();
  const [file] = chatFiles(bob);
  const logSize = fs.statSync(`${file}-wal`).size;
  assert.notEqual((logSize - 32) % (24 + PAGE_SIZE), 0, `the log ends inside a frame: ${logSize}`);

  bob.start();
  await bob.init();
  await bob.login();
  await bob.stop();
  assert.deepEqual(fs.readdirSync(bob.sdkDir).filter((name) => name.includes('.damaged-')), []);
  assert.equal(sqlite(file, `select draft from Session where sessionId = '${sessionId}'`), 'only on this device');
});

test('the address directory of a new device is made as it is now, and an oldest one is upgraded', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test');
  const directory = path.join(ann.sdkDir, 'quarid.db');
  await ann.stop();
  // A new file has no statement to upgrade, and so no statement that fails.
  assert.doesNotMatch(ann.logs(), /no such table|exec error/);
  const current = sqlite(directory, `${columns('UserQuarid')} ${columns('Domain')} ${columns('LVRXDNS')}`);

  // A file of version 0 lacks what the steps add since, and they add it.
  fs.rmSync(directory);
  sqlite(directory, `CREATE TABLE UserQuarid( quarid text not null collate nocase, pubkey text,
      contactVersion int, orgVersion int, source text, lastSeqId text, ext text, PRIMARY KEY(quarid));
    CREATE TABLE Domain( domain text not null collate nocase, contactSource text, friendlyDomain text,
      activationMode int, status int, contactWebSource text, PRIMARY KEY(domain));
    CREATE TABLE LVRXDNS( quarid text not null COLLATE NOCASE, domain text not null, PRIMARY KEY(quarid));
    insert into UserQuarid(quarid, contactVersion) values ('${ann.address}', 7);`);
  await ann.restart();
  await ann.login();
  await ann.stop();
  assert.equal(sqlite(directory, `${columns('UserQuarid')} ${columns('Domain')} ${columns('LVRXDNS')}`), current);
  assert.equal(sqlite(directory, 'pragma user_version'), '8');
});

test('an account whose database can be neither opened nor set aside is told so at login', async (t) => {
  const world = await World.start(t);
  const [ann] = await world.loggedIn('ann@one.test');
  await ann.stop();
  const [file] = chatFiles(ann);
  for (const entry of chatFiles(ann)) fs.rmSync(entry, { force: true });
  fs.mkdirSync(file);
  // An immutable directory cannot be renamed, not even by root; not every file system has them.
  const skipped = rootOnly('making a directory immutable', 'chattr', ['+i', file]);
  if (skipped) {
    fs.rmdirSync(file);
    t.skip(skipped);
    return;
  }
  try {
    await ann.restart();
    assert.deepEqual(await ann.cmd('login', { quarid: ann.address }), {
      code: 10040,
      desc: "the account's database cannot be opened; the log says why",
    });
    await ann.stop();
    assert.ok(ann.logs().includes(`it could not be set aside:${file}`));
  } finally {
    execFileSync('chattr', ['-i', file]);
  }
  fs.rmdirSync(file);
  await ann.restart();
  await ann.login();
});
