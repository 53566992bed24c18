#include <algorithm>

#include "chat/ftsdb/tftshandle.h"
#include "chat/model/tcontact.h"
#include "chat/model/tmessage.h"
#include "chat/search/ftsdecoders.h"
#include "chat/search/tftsmanager.h"
#include "common/ids.h"
#include "common/text.h"

namespace lvrx {
namespace {

std::string withoutSpaces(std::string_view text) { return replaceAll(text, " ", ""); }

// The index also finds a contact by the domain of its address, which all colleagues share. That
// counts only when the search text holds an "@".
bool isWanted(const TContact& contact, const std::string& text) {
  const std::string probe = toLower(text);
  const std::string pinyin = toLower(contact.namePinyin);
  const std::string address = toLower(contact.quarid);
  return contains(toLower(contact.name), probe) || contains(pinyin, probe) ||
         (contains(pinyin, " ") && contains(withoutSpaces(pinyin), withoutSpaces(probe))) ||
         !contains(address, "@") ||
         contains(contains(probe, "@") ? address : addressUser(address), probe);
}

}  // namespace

template <typename List>
bool TFtsManagerImpl::searchRecords(const std::string& quarid, const std::string& text,
                                    int32_t mask, const std::string& masterId, auto decode,
                                    List& out) {
  TFtsHandle* handle = getHandle(quarid);
  bool found = false;
  const auto take = [&](std::string_view objData) {
    found = true;
    if (auto record = decode(objData)) out.push_back(std::move(record));
  };
  return handle && handle->forEachObjData(text, mask, masterId, take) && found;
}

bool TFtsManagerImpl::searchSession(const std::string& quarid, const std::string& text,
                                    SessionList& sessions) {
  return searchRecords(quarid, text, kFtsSession, "", ftsObjToSession, sessions);
}

bool TFtsManagerImpl::searchContact(const std::string& quarid, const std::string& text,
                                    ContactList& contacts) {
  const auto decodeIfWanted = [&](std::string_view objData) {
    const ContactPtr contact = ftsObjToContact(objData);
    return contact && isWanted(*contact, text) ? contact : nullptr;
  };
  return searchRecords(quarid, text, kFtsContact, "", decodeIfWanted, contacts);
}

bool TFtsManagerImpl::searchGroup(const std::string& quarid, const std::string& text,
                                  GroupList& groups) {
  return searchRecords(quarid, text, kFtsGroup, "", ftsObjToGroup, groups);
}

bool TFtsManagerImpl::searchGroupMember(const std::string& quarid, const std::string& text,
                                        MemberList& members) {
  return searchRecords(quarid, text, kFtsGroupMember, "", ftsObjToGroupMember, members);
}

bool TFtsManagerImpl::searchCard(const std::string& quarid, const std::string& text,
                                 CardList& cards) {
  return searchRecords(quarid, text, kFtsCard, "", ftsObjToCard, cards);
}

bool TFtsManagerImpl::searchMessages(const std::string& quarid, const std::string& sessionId,
                                     const std::string& text, int32_t mask, MessageList& messages) {
  if (!searchRecords(quarid, text, mask, sessionId, ftsObjToMessage, messages)) return false;
  std::ranges::sort(messages, std::greater(), &TMessage::timestamp);
  return true;
}

bool TFtsManagerImpl::searchMsg(const std::string& quarid, const std::string& text,
                                MessageList& messages) {
  return searchMsgInSession(quarid, "", text, messages);
}

bool TFtsManagerImpl::searchMsgInSession(const std::string& quarid, const std::string& sessionId,
                                         const std::string& text, MessageList& messages) {
  return searchMessages(quarid, sessionId, text, kFtsTextMessage | kFtsMailMessage, messages);
}

bool TFtsManagerImpl::searchFile(const std::string& quarid, const std::string& sessionId,
                                 const std::string& text, MessageList& messages) {
  return searchMessages(quarid, sessionId, text, kFtsFileMessage, messages);
}

bool TFtsManagerImpl::searchEml(const std::string& quarid, const std::string& sessionId,
                                const std::string& text, MessageList& messages) {
  return searchMessages(quarid, sessionId, text, kFtsMailMessage, messages);
}

bool TFtsManagerImpl::findMessages(const std::string& quarid, const std::string& sessionId,
                                   int32_t kinds, const std::string& text,
                                   const FoundMessageVisitor& visit) {
  TFtsHandle* handle = getHandle(quarid);
  FoundMessageReader reader;
  bool found = false;
  const auto take = [&](std::string_view objData) {
    found = true;
    if (const TMessageView* message = reader.read(objData)) visit(*message);
  };
  return handle && handle->forEachObjData(text, kinds & kFtsAnyMessage, sessionId, take) && found;
}

bool TFtsManagerImpl::queryRelationOfUser(const std::string& quarid, const std::string& text,
                                          int32_t mask, FtsRelationList& relations) {
  TFtsHandle* handle = text.empty() ? nullptr : getHandle(quarid);
  return handle && handle->search(text, mask, relations);
}

}  // namespace lvrx
