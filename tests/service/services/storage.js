'use strict';
// Storage tokens, and the uploads that they allow: in one request or in resumable chunks.

const crypto = require('node:crypto');

const TOKEN_LIFE_MS = 3_600_000;

const md5Of = (data) => crypto.createHash('md5').update(data).digest('hex');

module.exports = (context) => {
  const http = context.use('http');
  const files = context.use('files');
  const tokens = new Set();
  const uploads = new Map(); // The bytes confirmed so far, by uuid.

  http.post('/groupchat/user/obtainUserStoken', () => {
    const stoken = crypto.randomUUID();
    tokens.add(stoken);
    const now = Date.now();
    const domain = `${context.endpoints.http}/storage`;
    return { stoken, domain, startDateTime: now, endDateTime: now + TOKEN_LIFE_MS };
  });

  function receiveChunk({ form, file }) {
    if (form.currentMD5 !== md5Of(file.data) || form.currentSize !== String(file.data.length)) {
      return http.reply(400, 'the chunk does not fit its description');
    }
    const uuid = form.uuid || crypto.randomUUID();
    const known = uploads.get(uuid) ?? Buffer.alloc(0);
    const offset = Number(form.offset);
    if (offset > known.length) return { uuid, offset: known.length };
    const data = Buffer.concat([known.subarray(0, offset), file.data]);
    uploads.set(uuid, data);
    return data.length < Number(form.length) ? { uuid, offset: data.length } : files.publish(form, data);
  }

  const withToken = (handler) => (request) =>
    tokens.has(request.headers.stoken) ? handler(request) : http.reply(401, 'bad token');
  http.post('/storage/sTokenContinueUpload', withToken(receiveChunk));
  http.post('/storage/uploadFile', withToken(({ form, file }) => files.publish(form, file.data)));
};
