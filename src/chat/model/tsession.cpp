#include "chat/model/tsession.h"

#include "common/json.h"

namespace lvrx {

void TSession::fromJson(const Json::Value& object) {
  sessionId = readString(object, "sessionId");
  myQuarid = readString(object, "myQuarid");
  chatType = ChatType{readInt(object, "chatType")};
  talkerQuarid = readString(object, "talkerQurid");
  title = readString(object, "title");
  avatar = readString(object, "avatar");
  titlePinyin = readString(object, "titlePinyin");
  lastMsgId = readString(object, "lastMsgId");
  lastMsgTime = readInt64(object, "lastMsgTime");
  unreadCount = readInt(object, "unreadCount");
  status = readInt(object, "status");
  ext = readString(object, "ext");
  contactType = ContactType{readInt(object, "contactType")};
}

void TSession::toJson(Json::Value& object) const {
  object["type"] = toNumber(chatType);
  object["topStatus"] = status;
  object["unreadCount"] = unreadCount;
  object["lastTime"] = lastMsgTime;
  object["sessionId"] = sessionId;
  object["myQurid"] = myQuarid;
  object["talkerQurid"] = talkerQuarid;
  object["title"] = title;
  object["lastMsgId"] = lastMsgId;
}

bool SingleSession::isEmail() const { return readBool(parseJsonOrNull(ext), "isEmail"); }

}  // namespace lvrx
