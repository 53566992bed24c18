/*
 * Turns JSON texts into message, member, contact and card records in two ways. Messages and
 * members are read through Params, each member on its own, so a bad one does not affect the next.
 * Contacts and cards go through a reader that remembers its first failure and then leaves all
 * further fields alone, which makes the order of the read calls part of the result.
 */
#include "adapterbiz/json/recordreaders.h"

#include "adapterbiz/params.h"
#include "chat/model/member.h"
#include "chat/model/tcard.h"
#include "chat/model/tcontact.h"
#include "chat/model/tmessage.h"
#include "common/ids.h"
#include "common/json.h"

namespace lvrx {
namespace {

// Reads members one after the other until one cannot be converted.
class ConvertingReader {
 public:
  // A text that is no object starts out stopped, so every later read leaves its field at the
  // default.
  explicit ConvertingReader(const std::string& text)
      : object_(parseJsonOrNull(text)), stopped_(!object_.isObject()) {}

  // Assigns whenever the member converts; a missing one therefore overwrites the field with ""
  // instead of keeping what it held.
  void text(const char* key, std::string& field) {
    if (converts(key, Json::stringValue)) field = readString(object_, key);
  }

  template <typename Number>
  void number(const char* key, Number& field) {
    // The braces let the same code fill plain integers and enumerations.
    if (converts(key, Json::intValue)) field = Number{readInt(object_, key)};
  }

  template <typename Flag>
  void flag(const char* key, Flag& field) {
    if (converts(key, Json::booleanValue)) field = readBool(object_, key);
  }

 private:
  // Stopping is for good. With {"type": 1, "quarid": "a", "myQuarid": {}, "name": "n"} a contact
  // gets its type and quarid, stops at the object in "myQuarid", and never gets the name.
  bool converts(const char* key, Json::ValueType type) {
    stopped_ = stopped_ || !member(object_, key).isConvertibleTo(type);
    return !stopped_;
  }

  // Has to stay declared before `stopped_`, whose initial value is computed from it.
  const Json::Value object_;
  bool stopped_;
};

// Content sent as an object is kept as its compact JSON text; otherwise it is read as a string.
std::string contentOf(const Params& message) {
  const std::optional<Params> object = message.findObject("content");
  return object ? object->toCompactText() : message.getStringParam("content");
}

}  // namespace

MessagePtr jsonToMessage(const std::string& text) {
  // A text that does not parse becomes empty Params, so it takes the same way out as one without
  // "content".
  const Params json = Params::parse(text).value_or(Params());
  if (!json.has("content")) return std::make_shared<TMessage>();

  // The sender is the account, however the app spells it.
  auto message = std::make_shared<TMessage>(
      accountAddress(json.getStringParam("from")), json.getStringParam("to"),
      ChatType{json.getIntParam("chatType")}, contentOf(json));
  message->bodyType = BodyType{json.getIntParam("bodyType")};
  // The one member here with a default of its own: a message sent without "msgType" counts as a
  // notification.
  message->msgType = MsgType{json.getIntParam("msgType", toNumber(MsgType::Notification))};
  message->receiverKey = json.getStringParam("receiverKey");
  message->sessionId = json.getStringParam("sessionId");
  message->readed = json.getBoolParam("readed");
  message->aliveStatus = AliveStatus{json.getIntParam("aliveStatus")};
  message->ext = json.getStringParam("ext");
  message->parentMsgId = json.getStringParam("parentMsgId");
  message->lastReplyMsgId = json.getStringParam("lastReplyMsgId");
  message->lastReplyMsgTime = json.getInt64Param("lastReplyMsgTime");
  message->replyCount = json.getIntParam("replyCount");
  message->unreadReplyCount = json.getIntParam("unreadReplyCount");
  message->atQuarids = json.getStringParam("atQuarids");
  message->nickName = json.getStringParam("nickName");
  return message;
}

// Several JSON names differ from the fields they fill: "quarid" goes to memberQuarid, "namePinyin"
// to memberNamePinYin, "vCard" to cardContent, and the number in "type" to amIadmin.
MemberPtr jsonToMember(const std::string& text) {
  const Params json = Params::parse(text).value_or(Params());
  auto member = std::make_shared<Member>();
  member->memberQuarid = json.getStringParam("quarid");
  member->pubKey = json.getStringParam("pubkey");
  member->memberName = json.getStringParam("memberName");
  member->memberNamePinYin = json.getStringParam("namePinyin");
  member->avatarUrl = json.getStringParam("avatarUrl");
  member->permissionType = json.getStringParam("permissionType");
  member->status = MemberStatus{json.getIntParam("status")};
  member->cardContent = json.getStringParam("vCard");
  member->amIadmin = MemberRole{json.getIntParam("type")};
  return member;
}

ContactPtr jsonToContact(const std::string& text, int* updateFromContent) {
  auto contact = std::make_shared<TContact>();
  ConvertingReader read(text);
  // Moving a read changes which fields survive a bad member: those above it are filled, those
  // below keep their defaults.
  read.number("type", contact->type);
  read.text("quarid", contact->quarid);
  read.text("myQuarid", contact->myQuarid);
  read.text("cardContent", contact->cardContent);
  read.number("myCardid", contact->myCardid);
  read.text("pubKey", contact->pubKey);
  read.flag("isEmail", contact->isEmail);
  read.number("status", contact->status);
  read.number("src", contact->src);
  read.text("latestCardContent", contact->latestCardContent);
  read.text("ext", contact->ext);
  read.text("name", contact->name);
  read.text("namePinyin", contact->namePinyin);
  read.text("avatar", contact->avatar);
  read.text("title", contact->title);
  read.text("org", contact->org);
  read.text("srcUrl", contact->srcUrl);
  // Left untouched when the reader has stopped by now, so the caller should set it beforehand; a
  // member that is merely missing sets it to 0.
  if (updateFromContent) read.number("updateFromContent", *updateFromContent);
  return contact;
}

// Here too the order counts: a "cardId" of "x" keeps quarid, name, namePinyin and avatar, and
// leaves everything from `signature` on at its default.
CardPtr jsonToCard(const std::string& text) {
  auto card = std::make_shared<TCard>();
  ConvertingReader read(text);
  read.text("quarid", card->quarid);
  read.text("name", card->name);
  read.text("namePinyin", card->namePinyin);
  read.text("avatar", card->avatar);
  read.number("cardId", card->cardId);
  read.text("signature", card->signature);
  read.text("content", card->content);
  read.flag("editable", card->editable);
  read.text("ext", card->ext);
  read.text("title", card->title);
  read.text("org", card->org);
  read.flag("isDefault", card->isDefault);
  read.flag("isOrg", card->isOrg);
  return card;
}

}  // namespace lvrx
