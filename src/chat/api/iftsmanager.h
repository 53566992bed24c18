#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chat/model/ftsrecord.h"
#include "chat/model/fwd.h"
#include "chat/model/messageview.h"

namespace lvrx {

// Full-text search over what the accounts' chat databases hold. `text` follows FTS5's query
// syntax and also matches pinyin. `quarid` is an own address. Lists are appended to.
class IFtsManager {
 public:
  using Texts = std::vector<std::string>;
  template <typename Hits>
  using ByAccount = std::map<std::string, Hits>;

  virtual ~IFtsManager() = default;

  // --- For the client core. The first two are false for an empty argument. ---

  // The folder of the chat databases and their indexes. Set it before anything else.
  virtual bool setDataPath(const std::string& folder) = 0;
  // Opens the account's index, which from then on follows its chat database.
  virtual bool activateUser(const std::string& quarid) = 0;
  // Always true: the index of an account that logged out is kept current and can be searched.
  virtual bool deactivateUser(const std::string& quarid) = 0;

  // --- Records of one account. False when nothing matches. ---

  virtual bool searchSession(const std::string& quarid, const std::string& text,
                             SessionList& sessions) = 0;
  virtual bool searchContact(const std::string& quarid, const std::string& text,
                             ContactList& contacts) = 0;
  virtual bool searchGroup(const std::string& quarid, const std::string& text,
                           GroupList& groups) = 0;
  virtual bool searchGroupMember(const std::string& quarid, const std::string& text,
                                 MemberList& members) = 0;
  virtual bool searchCard(const std::string& quarid, const std::string& text, CardList& cards) = 0;

  // Messages come newest first; an empty session id searches every session. The first two find
  // text and mail messages.
  virtual bool searchMsg(const std::string& quarid, const std::string& text,
                         MessageList& messages) = 0;
  virtual bool searchMsgInSession(const std::string& quarid, const std::string& sessionId,
                                  const std::string& text, MessageList& messages) = 0;
  virtual bool searchFile(const std::string& quarid, const std::string& sessionId,
                          const std::string& text, MessageList& messages) = 0;
  virtual bool searchEml(const std::string& quarid, const std::string& sessionId,
                         const std::string& text, MessageList& messages) = 0;
  // Hands `visit` what those find of the message kinds in `kinds`, in the index's order, not
  // newest first: each as a view into its index row, while the search reads it.
  virtual bool findMessages(const std::string& quarid, const std::string& sessionId, int32_t kinds,
                            const std::string& text, const FoundMessageVisitor& visit) = 0;

  // Index rows of the kinds in `mask`. False for an empty text or an account without an index.
  virtual bool queryRelationOfUser(const std::string& quarid, const std::string& text, int32_t mask,
                                   FtsRelationList& relations) = 0;

  // --- Across accounts. One whose index cannot be searched has no entry. ---

  virtual ByAccount<FtsRelationList> queryRelation(const Texts& quarids, const std::string& text,
                                                   int32_t mask) = 0;
  // The rows' JSON texts by kind.
  virtual ByAccount<std::map<int32_t, Texts>> queryRelationsByType(const Texts& quarids,
                                                                   const std::string& text,
                                                                   int32_t mask) = 0;
  // The JSON texts of one kind's rows by their chat, group, contact or body type, for the types in
  // `extValues`. A `masterId` narrows the search to one session or group.
  virtual ByAccount<std::map<std::string, Texts>> searchRelationsByExt(
      const Texts& quarids, const std::string& text, int32_t kind, const Texts& extValues,
      const std::string& masterId) = 0;
  // The JSON texts of the matching groups of those chat types.
  virtual ByAccount<Texts> queryGroupInfosWithChatType(const Texts& quarids,
                                                       const std::string& text,
                                                       const Texts& chatTypes) = 0;

  // Sessions with the number of their matching messages, groups with that of their matching
  // members, and topics with that of their matching receivers.
  virtual ByAccount<FtsRecordList> querySessionRecords(const Texts& quarids,
                                                       const std::string& text) = 0;
  virtual ByAccount<FtsRecordList> queryGroupInfos(const Texts& quarids,
                                                   const std::string& text) = 0;
  virtual ByAccount<FtsRecordList> queryTopicInfos(const Texts& quarids,
                                                   const std::string& text) = 0;
};

}  // namespace lvrx
