'use strict';
// The image storage: reading and writing both need an operator's signature. Its base URL is the
// HTTP root.

const { verify } = require('../crypto');

module.exports = (context) => {
  const http = context.use('http');
  const keys = context.use('keys');
  const images = new Map();

  const isSigned = ({ operator, plaintxt, signature, alg }) =>
    alg === 'ECDSA' && verify(keys.get(operator), plaintxt, signature);
  const refusal = http.reply(401, 'bad signature');

  for (const pattern of ['/users/images/:address', '/groups/:group/images/:address']) {
    http.post(pattern, ({ path, form, file }) => {
      if (!isSigned(form)) return refusal;
      images.set(path, file.data);
      return { code: 200 };
    });
    http.get(pattern, ({ path, query }) =>
      isSigned(query) ? (images.get(path) ?? http.reply(404, 'no such image')) : refusal,
    );
  }
};
