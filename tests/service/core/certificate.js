'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

/**
 * A certificate for 127.0.0.1 (not for "localhost") from a new authority. The files last until
 * the process ends.
 */
function issueCertificate() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lvrx-ca-'));
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));

  const create = (name, options) => {
    const command = `req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2
      -subj /CN=stand-in-${name} -keyout ${name}.key -out ${name}.pem ${options}`;
    execFileSync('openssl', command.trim().split(/\s+/), { cwd: folder, stdio: 'pipe' });
  };
  create('ca', '');
  create('server', `-CA ca.pem -CAkey ca.key -addext subjectAltName=IP:127.0.0.1
    -addext basicConstraints=CA:FALSE`);

  const [caFile, keyFile, certFile] = ['ca.pem', 'server.key', 'server.pem'].map((name) =>
    path.join(folder, name),
  );
  return { caFile, keyFile, certFile, key: fs.readFileSync(keyFile), cert: fs.readFileSync(certFile) };
}

module.exports = { issueCertificate };
