'use strict';
// Valid parameters for every command but "exitProcess".
//
// A row is `[names, parameters, next]`. Commands that share parameters are joined with blanks.
// Where a command uses up what it is given, a function makes the parameters afresh. `next`, if any,
// goes on with each successful answer. Rows run in order, so what destroys comes last.

const fs = require('node:fs');
const path = require('node:path');
const chat = require('./chat');
const { Group } = require('./groups');
const topics = require('./topics');
const { vCard } = require('./vcards');
const { waitUntil } = require('./wait');

/** These go wherever a command takes a secret. */
const SECRETS = { text: 'confidential words', password: 'open-sesame-1234' };
const { text, password } = SECRETS;
const card = vCard('Name', 'TEL:123');

const textFrom = ({ address }) => ({ from: address, bodyType: 1, msgType: 0, content: { text } });

async function chatRows({ world, ann, bob }) {
  const quarid = ann.address;
  const sessionId = ann.sessionWith(bob);
  const content = JSON.stringify({ text });
  const msgId = await chat.say(ann, bob, text);
  const replyId = await chat.reply(ann, bob, msgId, text);
  const thread = { sessionId, parentMsgId: msgId };
  const page = { pageSize: 5, atFlag: 0 };
  const sent = async () => ({ sessionId, msgId: await chat.say(ann, bob, text) });
  async function received() {
    const msgId = await chat.say(bob, ann, text, { msgType: 1 });
    await ann.waitForEvent('onRecvMsg', { msgId });
    return { sessionId, msgId };
  }
  async function trashed() {
    const { msgId: messageId } = await sent();
    await ann.ok('setMessageToTrashCan', { sessionId, messageId });
    return messageId;
  }
  const message = { ...textFrom(ann), to: bob.address, chatType: 0 };
  const details = { sessionId, receiverKey: '', ext: '{}', aliveStatus: 0, atQuarids: '', nickName: 'Ann' };
  const counters = { parentMsgId: '', lastReplyMsgTime: 1, replyCount: 1, unreadReplyCount: 1 };
  const raw = { command: 3, payload: text, extraData: '{}', targetAddress: '' };
  // A reply in the connection's own command space reaches no request, which would wait 30 seconds.
  const reroute = { match: { space: 0, command: raw.command }, header: { space: 5 }, times: -1 };
  await world.service.call('gateway.fault', { kind: 'answer', payload: '{}', ...reroute });
  return [
    ['getSession', { sessionId, chatType: 0, create: 1 }],
    ['getSessionList', { quarid, archived: 0 }],
    ['getSessionListFromServer', { quarids: [quarid], archived: 0 }],
    ['getTotalUnreadCount getQuaridUnreadCount', { quarid }],
    ['enterSession quitSession clearUnreadCount getUnreadCount getLastMessage', { sessionId }],
    ['getDraft getSessionDisturbStatusFromServer', { sessionId }],
    ['enterReplySession quitReplySession', thread],
    ['getSessionUnreadCount getLastReadMsgID', { ...thread, atFlag: 0 }],
    ['getMessage', { sessionId, msgId }],
    ['getMessageList', { sessionId, lastMsgId: (await sent()).msgId, ...page, forward: 0, bodyType: [1], aliveStatus: [0] }],
    ['getReplyList', { ...thread, lastMsgId: replyId, ...page, desc: 1 }],
    ['createMessage', { ...message, ...details, ...counters }, (draft) => ann.cmd('sendMessage', draft)],
    ['sendMessage', async () => ({ ...(await chat.compose(ann, bob, text)), content })],
    ['sendReplyMessage', async () => ({ ...(await chat.compose(ann, bob, text, thread)), content })],
    ['setDraft', { sessionId, content: text }],
    ['updateMessageExt', { sessionId, msgId, key: 'k', val: 'v' }],
    ['updateSessionExt', { sessionId, key: 'k', val: 'v' }],
    ['updateSessionExtJson', { sessionId, jsonExt: '{"k":"v"}' }],
    ['updateSessionStatus', { sessionId, status: 0 }],
    ['setSessionTopStatus', { sessionId, isTop: 0 }],
    ['setSessionVIPStatus', { sessionId, isVIP: 0 }],
    ['setSessionBlackListStatus', { sessionId, isBlacklist: 0 }],
    ['setSessionArchiveStatus', { sessionId, isArchive: 0 }],
    ['setSessionDisturbStatus', { sessionId, isDisturb: 0 }],
    ['revokeMessage deleteMessage', sent],
    ['burnMessage', received],
    ['setMessageToTrashCan', async () => ({ sessionId, messageId: (await sent()).msgId })],
    ['setMessagesToTrashCan', async () => ({ sessionId, messageIds: [(await sent()).msgId] })],
    ['getMessageIdsInTrashCan', { quarid }],
    ['restoreMessage', async () => ({ myQuarid: quarid, messageId: await trashed() })],
    ['restoreMessages deleteTrash', async () => ({ myQuarid: quarid, messageIds: [await trashed()] })],
    ['syncTrash clearTrash', { myQuarid: quarid }],
    ['sendLvrxReq', { ...raw, commandspace: 5, dataEncryptionMethod: 0, timestamp: 1, packetId: 'p', sender: quarid, receiver: quarid, senderPK: '', receiverPK: '', topic: '', at: '' }],
    ['sendRawLvrx sendRawLvrxAsync', { ...raw, commandSpace: 5, from: quarid, to: quarid, senderPK: '' }],
  ];
}

async function groupRows({ world, ann, bob, eve }, kind) {
  let made = 0;
  const create = (admin) => Group.create(world, kind, admin, { id: `${kind}${++made}` });
  const group = await create(ann);
  await group.admit(bob);
  const { msgId } = await group.say(ann, text);
  const { address: quarid } = ann;
  const { address: groupId, chatType } = group;
  const sessionId = ann.sessionWith(group);
  const message = textFrom(ann);
  const named = { quarid, groupQuarid: groupId };
  const mine = { myQuarid: quarid, groupQuarid: groupId };
  const blacklist = { members: [eve.address], inBlacklist: 1 };
  const inviting = await create(bob);
  await inviting.invite(ann);
  const joined = await create(bob);
  await joined.admit(ann);
  await joined.refresh(ann);
  const wanted = await create(ann);
  await wanted.cmd(eve, 'applyToJoinGroup', { memberName: 'Eve' });
  function withMemberExt() {
    ann.query(`update GroupMember set ext = '{"k":"v"}'`);
    return { sessionId, quarid, key: 'k' };
  }
  const members = (user) => [{ quarid: user.address, memberName: 'Name', pubkey: '', type: 0 }];
  const founder = { creatorQuarid: quarid, creatorName: 'Ann', creatorPubKey: '', vCard: card };
  return [
    ['getGroupListFromLocal', { quarids: [quarid] }],
    ['getGroupInfoFromLocal getMyGroupCardId', { quarid, groupId }],
    ['getGroupInfoFromServer getGroupInfoFromServerWithoutMember', { quarid, groupId, chatType, status: 0, stick: true }],
    ['getAdminListFromLocal getGroupInvitingMembers getGroupInvitingMemberCount', named],
    ['isInGroup getContactsInEntryBlacklist', named],
    ['getGroupMemberInfoFromLocal', { myQuarid: quarid, groupId, quarid: bob.address }],
    ['createMessage', { ...message, to: groupId, chatType, atQuarids: bob.address }, (draft) => ann.cmd('sendMessage', draft)],
    ['getMessageList', { sessionId, pageSize: 5, atFlag: 1 }],
    ['searchGroupMessages', { sender: quarid, groupId, query: text, requestTime: 1, pageNum: 1, pageSize: 5 }],
    ['updateMemberCardInfo', { sender: quarid, groupId, memberName: 'Ann' }],
    ['updateGroupCardInfo', { sender: quarid, groupId, senderName: quarid, remark: card, groupName: 'Team' }],
    ['stickTopMsg', { sessionId, msgId, isTop: 1 }],
    ['modifyMemberAdmin', { ...mine, member: bob.address, isAdmin: 1 }],
    ['deleteGroupMemberExt', withMemberExt],
    ['setGroupConfig updateGroupConfig', { sessionId, config: '{"k":"v"}' }],
    ['getGroupConfigFromLocal getGroupConfigFromServer getGroupConfigAsync', { sessionId }],
    ['inviteUsersToGroup', { fromQuarid: quarid, groupQuarid: groupId, groupMembers: members(eve) }],
    ['auditApplicationOfJoiningGroup', { auditor: quarid, groupId: wanted.address, applicant: eve.address, applicantName: 'Eve', approved: 1 }],
    ['setGroupEntryBlackList', { ...named, ...blacklist }],
    ['setMemberBlacklastStatus', { ...mine, ...blacklist }],
    ['getMemberInBlacklist', mine],
    ['replyJoinGroupInvitation', { who: quarid, groupQuarid: inviting.address, accepted: 1, vcard: card, inviteeName: 'Ann' }],
    ['applyToJoinGroup', { fromQuarid: quarid, groupQuarid: (await create(bob)).address, memberName: 'Ann', vcard: card, groupType: 0, remark: 'hi' }],
    ['registerGroup', () => ({ groupQuarid: `${groupId[0]}.${kind}${++made}@one.test`, groupName: 'Team', ...founder, groupType: 0, interactType: 0 })],
    ['removeGroupMembers', { sender: quarid, groupId, groupMembers: members(bob) }],
    ['leaveGroup', { sender: quarid, groupId: joined.address }],
    ['disbandGroup', { fromQuarid: quarid, groupId, name: 'Ann' }],
  ];
}

async function topicRows({ ann, bob, eve }) {
  const quarid = ann.address;
  const audience = { to: [bob], cc: [eve] };
  const topic = await topics.post(ann, text, audience);
  const sessionId = ann.sessionWith(topic);
  const replied = async () => ({ sessionId, msgId: await topics.reply(ann, topic, text) });
  const page = { pageSize: 5, forward: 0 };
  return [
    ['getTopicMessage getTopicMessageFromServer getTopicParticipants', { sessionId }],
    ['enterTopicSession quitTopicSession clearTopicUnreadCount', { sessionId }],
    ['getLastTopicMessage', { myQuarid: quarid }],
    ['getTopicMessageList', { quarid, lastSessionId: sessionId, ...page }],
    ['getTopicMessageListFromServer', { quarid, seqId: 1, ...page }],
    ['getTopicReplys', { sessionId, lastMsgId: (await replied()).msgId, ...page }],
    ['postTopicMessage', () => topics.draftPost(ann, text, audience)],
    ['replyTopic', async () => ({ ...(await topics.draftReply(ann, topic, text)), content: '{}' })],
    ['createMessage', { ...textFrom(ann), chatType: 2, sessionId }, (draft) => ann.cmd('replyTopic', draft)],
    ['revokeTopicReply deleteTopicReply', replied],
    ['archiveTopicSession', { sessionId, isArchive: 1 }],
    ['deleteTopicMessage', { sessionId }],
  ];
}

async function searchRows({ world, ann, bob }) {
  const quarid = ann.address;
  const sessionId = ann.sessionWith(bob);
  await (await Group.create(world, 'n', ann, { id: 'searched' })).admit(bob);
  await chat.say(ann, bob, text);
  await ann.ok('createMyCard', { quarid, content: card });
  await chat.say(ann, bob, '', { bodyType: 14, content: { desc: text } });
  await chat.say(ann, bob, '', { bodyType: 22, ext: JSON.stringify({ extTitle: text }) });
  // The index follows in the background.
  await waitUntil(async () => (await ann.cmd('searchEml', { quarid, searchTxt: text })).code === 0);
  const across = { quarids: [quarid], searchTxt: 'b' };
  return [
    ['searchSession searchContact searchGMem', { quarid, searchTxt: 'bob' }],
    ['searchGroup', { quarid, searchTxt: 'Team' }],
    ['searchCard', { quarid, searchTxt: 'Name' }],
    ['searchMsg searchFile searchEml', { quarid, sessionId, searchTxt: text }],
    ['queryRelation', { ...across, dataType: 0 }],
    ['querySessionRecords queryGroupInfos queryTopicInfos', across],
    ['queryGroupInfosWithChatType', { ...across, chatTypes: ['5'] }],
  ];
}

async function contactRows({ world, ann, bob, eve }) {
  const quarid = ann.address;
  await world.service.call('organisation.create', { domain: 'one.test' });
  await chat.say(ann, bob, text);
  const contact = { myQuarid: quarid, quarid: bob.address };
  const record = { type: 1, cardContent: card, myCardid: 1, pubKey: '', status: 0, src: 0, ext: '{}', name: 'Name' };
  const ownCard = { quarid, content: card, name: 'Name', ext: '{}', isDefault: false };
  const created = async () => ({ quarid, cardId: (await ann.ok('createMyCard', ownCard)).cardId });
  const setting = { quarid, key: 'k' };
  return [
    ['getQuridDetail getQuridDetailFromServer isActivatedQurid checkActivationStatus', { quarid }],
    ['getOrgDomainListFromServer getContactList getContactListFromServer getQuaridStatus', { quarid }],
    ['getSourceContactList getSourceContactListFromServer', { quarid }],
    ['getMyCards getMyCardsFromLocal getDefaultCard', { quarid }],
    ['getMyDefCards getMyDefCardsFromLocal getMailAddrGroup', { quarids: [quarid] }],
    ['getQuaridSpace queryContacts', { quarid, type: 1 }],
    ['updateQuaridStatus', { quarid, status: 1 }],
    ['isFriendlyDomain', { quarid, frindQuarid: bob.address }],
    ['isInContact', contact],
    ['getAccountRelations', { myQuarid: [quarid], otherAccount: bob.address, type: 0 }],
    ['createContact', { ...contact, quarid: eve.address, ...record }],
    ['updateContact', { ...contact, ...record, updateFromContent: 1 }],
    ['updateContactStatus', { ...contact, status: 0 }],
    ['forceUpdateContactCard', { myQuarid: quarid, toQuarid: bob.address, cardContent: card }],
    ['createMyCard', ownCard],
    ['updateMyCard', { ...ownCard, ...(await created()) }],
    ['setDefaultCard', await created()],
    ['deleteMyCard', created],
    ['uploadPrivateSetting getPrivateSetting', { ...setting, value: text }],
    ['deletePrivateSetting', setting],
    ['vcardParse', { vcardContent: card }],
    ['vcardCreateFromJson', { vcard: { N: { m_value: 'Name' }, TEL: [{ m_value: '123' }] } }],
  ];
}

async function fileRows({ world, ann }) {
  const quarid = ann.address;
  const folder = path.join(ann.folder, 'files');
  const [filePath, dest, archive] = ['source', 'dest', 'archive'].map((name) => path.join(folder, name));
  fs.mkdirSync(folder);
  fs.writeFileSync(filePath, text);
  await ann.ok('aesEncryptFile', { key: password, path: filePath, dest: archive });
  const url = await world.service.call('files.put', { text });
  const { desc: backup } = await ann.ok('backupVkm', { quarid, backUpPath: folder, pwd: password });
  const upload = { quarid, filePath, identifier: 'id' };
  const download = { quarid, url, toPath: dest, identifier: 'id' };
  const images = { myQurid: quarid, groupQuarid: 'g.team@one.test' };
  const mail = { path: path.join(folder, 'mail') };
  return [
    ['uploadFile', { ...upload, isCompress: 1 }],
    ['uploadFileInGroup uploadFile2', { ...upload, groupQurid: images.groupQuarid }],
    ['uploadImg', { ...upload, operatorQuarid: quarid, groupQurid: images.groupQuarid }],
    ['downloadFile', { ...download, pwd: password, sessionId: `${quarid}:${quarid}` }],
    ['downloadFileWithForceLoad', { ...download, forceLoad: 1 }],
    ['cancelFile', { identifier: 'id' }],
    ['downloadFileUrl', { ...images, quarid }],
    ['downloadFileUrls', { ...images, quarids: [quarid] }],
    ['getUniqueFilename', { filename: filePath }],
    ['getMediaInfo', { path: filePath, type: 0 }],
    ['sha256Withfile', { path: filePath }],
    ['aesEncryptFile', { key: password, path: filePath, dest }],
    ['aesDecryptFile', { key: password, path: archive, dest }],
    ['vcardCreateFromVcf', { saveFilePath: dest, vcfContent: card }],
    ['vkmGetBackFileInfo', { filePath: backup }],
    ['vkmGetBackFileInfos', { fileDir: folder }],
    ['vkmGetBackFileMulti', { filePaths: [backup] }],
    ['restoreVkm', { quarid, filePath: backup, pwd: password }],
    ['backupVkm', { quarid, backUpPath: folder, pwd: password }],
    ['syncOuterEmail', { ...mail, server: '127.0.0.1', port: 1, user: quarid, pwd: password, type: 'imap' }],
    ['syncOuterEmail', { ...mail, show: true, folder: 'INBOX', page: 1, count: 5 }],
    ['syncOuterEmail', { ...mail, update: true, file: filePath, ext: '{}' }],
    ['syncOuterEmail', { ...mail, stop: true }],
    ['systemReset', { path: folder }],
  ];
}

async function cryptoRows({ ann }) {
  const result = async (name, params) => (await ann.ok(name, params)).param1;
  const data = text;
  const { param1: publicKey, param2: privateKey } = await ann.ok('sm2_generateKey');
  const sm4 = { key: password, iv: 'fedcba9876543210', mode: 1 };
  const own = { quarid: ann.address, data };
  const aes = { key: Buffer.from(password.repeat(2)).toString('base64url'), data };
  return [
    ['sm2_signData', { key: privateKey, data }],
    ['sm2_verifyData', { key: publicKey, data, sig: await result('sm2_signData', { key: privateKey, data }) }],
    ['sm2_encryptData', { key: publicKey, data }],
    ['sm2_decryptData', { key: privateKey, cipher: await result('sm2_encryptData', { key: publicKey, data }) }],
    ['sm3', { data }],
    ['sm4_encryptData', { ...sm4, data }],
    ['sm4_decryptData', { ...sm4, cipher: await result('sm4_encryptData', { ...sm4, data }) }],
    ['getEccPubKey', { quarid: ann.address }],
    ['eccEncryptDataWithPK', { pubkey: await result('getEccPubKey', own), data }],
    ['eccEncryptData eccSign', own],
    ['eccDecryptData', { ...own, data: await result('eccEncryptData', own) }],
    ['eccVerifySign', { ...own, sign: await result('eccSign', own) }],
    ['aesEncryptData', aes],
    ['aesDecryptData', { ...aes, data: await result('aesEncryptData', aes) }],
  ];
}

function plainRows() {
  const entry = { module: 'm', key: 'k' };
  return [
    ['getActiveSessionId getClipboard getNetworkStatus getMyQuridList TestDataAction', {}],
    ['getDomainList getLocalDomainList getPublicDomainListFromServer getLocalPublicDomainList', {}],
    ['getLocalOrgDomainList getVkmCommonUid getVkmCommonKey sm2_generateKey deacctiveQuarid', {}],
    ['setDBSetting', { ...entry, value: text }],
    ['getDBSetting', entry],
    ['queryConfigs', { module: 'm', keys: ['k'] }],
    ['queryNetModule', { module: 'm' }],
    // These stand for no work.
    ['setNetworkStatus event saveMessage saveSession getMessagesWithBodyType searchMessage', {}],
    ['insertMessageByTimestamp deleteMessagesFromServer syncGroupAtMsgCountFromServer', {}],
    ['getGroupListFromServer getMyCardsFromServer vcardToString', {}],
    ['saveTopicMessage updateTopicMessage saveTopicReply', {}],
  ];
}

function accountRows({ world, ann, bob }) {
  const quarid = ann.address;
  const loginKey = ann.config.key.login;
  let made = 0;
  const unused = () => ({ quarid: `new${++made}@one.test` });
  async function invited() {
    const account = unused();
    await world.service.call('registration.invite', { address: account.quarid, code: password });
    return { ...account, activationCode: password };
  }
  return [
    ['clearMessages deleteSessionMessagesFromServer deleteSession', { sessionId: ann.sessionWith(bob) }],
    ['initDB login', { quarid }],
    ['syncQuaridInfo', { quarid, loginType: 1 }],
    ['registerQuarid', unused],
    ['activateQuarid', invited],
    ['setForegroundType', { isForeground: 1 }],
    ['setLoginInfo', ann.config.loginInfo],
    ['resetLoginKey', { oldKey: loginKey, newKey: loginKey }],
    ['logout', { quarid, force: true }],
    ['setLvrxEncryptMethod', { encryptMethod: 1 }],
  ];
}

/** By topic, a function that gives the rows for Ann, once Ann, Bob and Eve are logged in. */
const SECTIONS = {
  plain: plainRows,
  crypto: cryptoRows,
  search: searchRows,
  chat: chatRows,
  'C-group': (scene) => groupRows(scene, 'c'),
  'D-group': (scene) => groupRows(scene, 'd'),
  'N-group': (scene) => groupRows(scene, 'n'),
  topic: topicRows,
  contact: contactRows,
  file: fileRows,
  account: accountRows,
};

module.exports = { SECRETS, SECTIONS };
