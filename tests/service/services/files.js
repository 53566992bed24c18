'use strict';
// The file service: signed uploads, and downloads for anyone. Its base URL is the HTTP root.
//   files.put {base64 | text}   stores a file and answers its URL
//   files.get {url}             the stored bytes

const crypto = require('node:crypto');
const { verify } = require('../crypto');

const digestOf = (data) =>
  crypto.createHash('sha256').update(data).digest('base64').slice(0, 43).replaceAll('/', '-');

module.exports = (context) => {
  const http = context.use('http');
  const keys = context.use('keys');
  const files = new Map();

  /** Stores `data` and answers `{stoid, pubUrl}`. */
  function store(data) {
    const stoid = crypto.randomUUID();
    files.set(stoid, data);
    return { stoid, pubUrl: `${context.endpoints.http}/files/${stoid}` };
  }

  /** The reply to an upload whose `form` describes `data`. */
  function publish(form, data) {
    const intact = form.length === String(data.length) && form.sha256 === digestOf(data);
    return intact ? store(data) : http.reply(400, 'the file does not fit its description');
  }

  http.post('/uploadFile', ({ headers, form, file }) => {
    const signed = Buffer.from(headers.unsigned_bytes ?? '', 'latin1');
    const address = Buffer.from(headers.quarid ?? '', 'latin1').toString();
    if (!verify(keys.get(address), signed, headers.signature)) return http.reply(401, 'bad signature');
    return publish(form, file.data);
  });
  http.get('/files/:id', ({ params }) => files.get(params.id) ?? http.reply(404, 'no such file'));

  context.control('files.put', ({ base64, text }) =>
    store(base64 === undefined ? Buffer.from(text) : Buffer.from(base64, 'base64')).pubUrl,
  );
  context.control('files.get', ({ url }) => files.get(url.split('/').pop()));
  return { publish };
};
