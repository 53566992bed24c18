'use strict';

const { execFileSync, spawn } = require('node:child_process');
const { once } = require('node:events');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { issueCertificate } = require('../../service/core/certificate');
const { waitUntil } = require('./wait');

const USER = 'ann@mail.test';
const PASSWORD = 'the-mailbox-password';

// Dovecot refuses to read mail as root.
function unprivilegedAccount() {
  const name = process.getuid() === 0 ? 'nobody' : os.userInfo().username;
  const id = (option) => execFileSync('id', [option, name], { encoding: 'utf8' }).trim();
  return { name, group: id('-gn'), uid: Number(id('-u')), gid: Number(id('-g')) };
}

// Without TLS it still takes plain passwords, so that only the client can keep its password off the line.
const configuration = (folder, { name, group, uid, gid }, tls) => `
ssl = ${tls ? 'yes' : 'no'}
disable_plaintext_auth = ${tls ? 'yes' : 'no'}
base_dir = ${folder}/run
state_dir = ${folder}/run
log_path = ${folder}/log
protocols = imap
default_internal_user = ${name}
default_internal_group = ${group}
default_login_user = ${name}
first_valid_uid = 1
ssl_cert = <${folder}/cert.pem
ssl_key = <${folder}/key.pem
auth_failure_delay = 0
mail_fsync = never
mail_location = maildir:${folder}/mail
passdb {
  driver = passwd-file
  args = ${folder}/users
}
userdb {
  driver = static
  args = uid=${uid} gid=${gid} home=${folder}
}
service anvil {
  chroot =
}
service imap-login {
  chroot =
  inet_listener imap {
    port = 0
  }
  inet_listener imaps {
    port = 0
  }
  unix_listener imap {
  }
}
`;

/**
 * Dovecot with one user, behind a loopback relay that watches and can hold back what travels. It
 * offers STARTTLS, with a certificate for 127.0.0.1 from `caFile`, unless started without TLS.
 */
class ImapServer {
  /** All that clients have sent, as it travelled. */
  sent = '';
  /** The number of bytes that clients have received. */
  received = 0;

  #holdAt = Infinity;
  #held = [];
  #account = unprivilegedAccount();
  #folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-imap-'));
  #socket = path.join(this.#folder, 'run', 'imap');
  #relay = net.createServer({ noDelay: true }, (client) => this.#connect(client));
  #process;

  /**
   * `mailbox` is `{folder: {uid: bytes}}`; "." parts a folder from its parent. Ends with `t`.
   * Without `tls`, it offers no STARTTLS and takes the password as plain text.
   */
  static async start(t, mailbox, { tls = true } = {}) {
    const server = new ImapServer();
    t.after(() => server.#stop());
    await server.#start(mailbox, tls);
    return server;
  }

  /** The parameters of "syncOuterEmail" that reach the mailbox. */
  get login() {
    return { server: '127.0.0.1', port: this.#relay.address().port, user: USER, pwd: PASSWORD };
  }

  /** Lets about `bytes` more reach the clients, and resolves when the rest waits for `release`. */
  holdAfter(bytes) {
    this.#holdAt = this.received + bytes;
    return waitUntil(() => this.#held.length > 0, 'a reply to hold back');
  }

  release() {
    this.#holdAt = Infinity;
    for (const socket of this.#held.splice(0)) socket.resume();
  }

  deleteMail(folder, uid) {
    fs.rmSync(this.#mailFile(folder, uid));
  }

  #maildir(folder) {
    return path.join(this.#folder, 'mail', folder === 'INBOX' ? '' : `.${folder}`);
  }

  #mailFile(folder, uid) {
    return path.join(this.#maildir(folder), 'cur', `${uid}:2,S`);
  }

  #writeFolder(folder, mails) {
    const maildir = this.#maildir(folder);
    for (const part of ['cur', 'new', 'tmp']) fs.mkdirSync(path.join(maildir, part), { recursive: true });
    const uids = Object.keys(mails);
    for (const uid of uids) fs.writeFileSync(this.#mailFile(folder, uid), mails[uid]);
    const list = [`3 V1 N${Number(uids.at(-1) ?? 0) + 1}`, ...uids.map((uid) => `${uid} :${uid}`)];
    fs.writeFileSync(path.join(maildir, 'dovecot-uidlist'), `${list.join('\n')}\n`);
  }

  async #start(mailbox, tls) {
    const { caFile, cert, key } = issueCertificate();
    this.caFile = caFile;
    const files = {
      'dovecot.conf': configuration(this.#folder, this.#account, tls),
      'cert.pem': cert,
      'key.pem': key,
      users: `${USER}:{PLAIN}${PASSWORD}\n`,
    };
    for (const [name, data] of Object.entries(files)) fs.writeFileSync(path.join(this.#folder, name), data);
    for (const [folder, mails] of Object.entries(mailbox)) this.#writeFolder(folder, mails);

    const { uid, gid } = this.#account;
    execFileSync('chown', ['-R', `${uid}:${gid}`, this.#folder]);
    const options = { uid, gid, cwd: this.#folder, stdio: ['ignore', 'ignore', 'inherit'] };
    this.#process = spawn('/usr/sbin/dovecot', ['-F', '-c', `${this.#folder}/dovecot.conf`], options);
    const log = path.join(this.#folder, 'log');
    await waitUntil(() => fs.existsSync(log) && fs.readFileSync(log, 'utf8').includes('starting up'));
    await once(this.#relay.listen(0, '127.0.0.1'), 'listening');
  }

  #connect(client) {
    const server = net.connect(this.#socket);
    client.pipe(server).pipe(client);
    client.on('error', () => server.destroy()).on('data', (data) => (this.sent += data.toString('latin1')));
    server.on('error', () => client.destroy()).on('data', (data) => {
      this.received += data.length;
      if (this.received >= this.#holdAt) this.#held.push(server.pause());
    });
  }

  async #stop() {
    this.release();
    this.#relay.close();
    if (this.#process?.kill()) await once(this.#process, 'exit');
    fs.rmSync(this.#folder, { recursive: true, force: true, maxRetries: 10 });
  }
}

module.exports = { ImapServer };
