'use strict';
// A minimal messenger on the engine, to copy into an app: it only defines the Messenger class and
// runs nothing itself. `npm run demo` uses it (through device.js, one process for each user).
// A process has room for one.

const { EventEmitter, once } = require('node:events');
const path = require('node:path');
const engine = require('..');

const POLL_INTERVAL_MS = 10;
const SINGLE_CHAT = 0;
const NORMAL_MESSAGE = 0;
const TEXT_BODY = 1;
const LAST_SYNC_STEP = 5;

const IN_PROGRESS = 399; // Accepted; the result comes later in an event.
const isSuccess = (code) => code === 0 || (code >= 200 && code < 300) || code === IN_PROGRESS;

function checked(what, text) {
  const answer = JSON.parse(text);
  if ('code' in answer && !isSuccess(answer.code)) {
    throw new Error(`${what} failed with ${answer.code}: ${answer.desc}`);
  }
  return answer;
}

/** Runs a command, blocking until it is answered. Throws when it fails. */
function command(funcID, param) {
  return checked(funcID, engine.GetDataAction(JSON.stringify({ funcID, param })));
}

const toChatLine = ({ msgId, from, content }) => ({ msgId, from, text: JSON.parse(content).text });

/** Emits 'message' with `{msgId, from, text}` for each text that arrives. */
class Messenger extends EventEmitter {
  #address;
  #name;
  #poller;

  /** `folder` keeps the keys and the history; `loginKey` protects the keys there. */
  constructor({ address, name, folder, loginKey, routerUrl }) {
    super();
    this.#address = address;
    this.#name = name;
    const config = {
      dir: {
        sdkDir: path.join(folder, 'data'),
        tempDownloadDir: path.join(folder, 'downloads'),
        logDir: path.join(folder, 'log'),
      },
      dns: { url: routerUrl },
      lvrxdns: { url: routerUrl },
      key: { login: loginKey },
      loginInfo: {
        appPath: folder,
        deviceId: `${name}-desktop`,
        deviceType: 'desktop',
        appVersion: '1.0.0',
        osVersion: '12',
        platform: 'linux',
        language: 'en',
      },
    };
    checked('ClientInit', engine.ClientInit(() => {}, JSON.stringify(config)));

    // The first poll looks for a route to the internet. A service on this machine needs none.
    this.#poll();
    engine.SetNetworkStatus('1');
    this.#poller = setInterval(() => this.#poll(), POLL_INTERVAL_MS);
  }

  /** Makes a key pair and publishes its public half. Once for each address. */
  register() {
    command('registerQuarid', { quarid: this.#address });
  }

  /** Resolves when contacts, sessions and missed messages have been fetched. */
  async login() {
    command('login', { quarid: this.#address });
    await once(this, 'synced');
  }

  /** Gives the message's id once the server has accepted it. */
  send(to, text) {
    const { msgId } = command('createMessage', {
      from: this.#address,
      to,
      nickName: this.#name,
      chatType: SINGLE_CHAT,
      msgType: NORMAL_MESSAGE,
      bodyType: TEXT_BODY,
      content: { text },
    });
    command('sendMessage', { msgId, sessionId: `${this.#address}:${to}` });
    return msgId;
  }

  /** The latest texts exchanged with `peer`, oldest first; none in a new chat. Needs no login. */
  history(peer) {
    const query = { sessionId: `${this.#address}:${peer}`, pageSize: 20, bodyType: [TEXT_BODY] };
    const param = JSON.stringify({ funcID: 'getMessageList', param: query });
    // An empty page is code -1, and that is the command's only failure.
    const { msgList = [] } = JSON.parse(engine.GetDataAction(param));
    return msgList.map((text) => toChatLine(JSON.parse(text)));
  }

  /** Lets the process end. It does not log out, which would delete the keys. */
  close() {
    clearInterval(this.#poller);
  }

  #poll() {
    for (let text; (text = engine.GetDataAction('event')) !== ''; ) {
      const event = JSON.parse(text);
      if (event.funcID === 'onRecvMsg') this.#onMessage(JSON.parse(event.response));
      if (event.funcID === 'onSyncQuaridInfo') this.#onSyncStep(event);
    }
  }

  #onMessage(message) {
    if (message.bodyType === TEXT_BODY) this.emit('message', toChatLine(message));
  }

  #onSyncStep({ SyncInfoType, code, desc }) {
    if (!isSuccess(code)) this.emit('error', new Error(`the sync failed with ${code}: ${desc}`));
    else if (SyncInfoType === LAST_SYNC_STEP) this.emit('synced');
  }
}

module.exports = { Messenger };
