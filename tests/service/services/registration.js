'use strict';
// The registration service: it learns the public key of each address and tells it to anybody.
// Other services add their own addresses with `publish(address, publicKey, type)`.
//
//   registration.publish {address, publicKey, type}  The same; `type` 1 is a person.
//   registration.invite  {address, code}             The code that activates the address.

const PERSON = 1;

const ok = (data) => ({ code: 200, message: 'success', data });
const fail = (code, message) => ({ code, message });

module.exports = (context) => {
  const http = context.use('http');
  const keys = context.use('keys');
  const types = new Map();
  const activationCodes = new Map();

  function publish(address, publicKey, type = PERSON) {
    keys.set(address, publicKey);
    types.set(address, type);
  }

  function register({ QuArid: address, PUBLIC_KEY: publicKey, CREATE_TIME: createTime }) {
    if (!address || !publicKey || !createTime) return fail(400, 'incomplete form');
    if ((keys.get(address) ?? publicKey) !== publicKey) return fail(409, 'address is taken');
    publish(address, publicKey);
    return ok();
  }

  http.post('/register', ({ form }) => register(form));
  http.post('/publish/activate', ({ form }) => {
    const code = activationCodes.get(form.QuArid);
    return code && code === form.ACTIVATION_CODE ? register(form) : fail(403, 'wrong code');
  });
  http.get('/publish/pre/register/:address', ({ params }) =>
    keys.has(params.address) ? fail(409, 'address is taken') : ok(),
  );
  http.get('/publish/getQuaridStatus/:address', ({ params }) =>
    ok({ status: keys.has(params.address) ? 1 : 0 }),
  );
  http.get('/publish/quarids/:address', ({ params: { address } }) =>
    keys.has(address)
      ? ok({ quarid: address, pubKey: keys.get(address), type: types.get(address) ?? PERSON })
      : fail(404, 'no such address'),
  );

  context.control('registration.publish', ({ address, publicKey, type }) =>
    publish(address, publicKey, type),
  );
  context.control('registration.invite', ({ address, code }) => {
    activationCodes.set(address, code);
  });

  return { publish };
};
