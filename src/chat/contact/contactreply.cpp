#include "chat/contact/contactreply.h"

#include "chat/codec/strictreader.h"

namespace lvrx {

TError statedResult(const Json::Value& reply) {
  StrictReader read;
  const TError stated(read.number(reply, "code", kErrBadReply), read.text(reply, "message"));
  return read.ok() ? stated : read.error();
}

TError requireCode200(const Json::Value& reply) {
  StrictReader read;
  const int code = read.number(reply, "code", kErrBadReply);
  if (!read.ok()) return read.error();
  return code == kServerOk ? TError() : TError(code, kServerError);
}

}  // namespace lvrx
