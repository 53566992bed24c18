#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chat/api/iftsmanager.h"
#include "chat/ftsdb/relationrow.h"

namespace lvrx {

class TChatDb;
class TFtsHandle;
class TUserDb;

// Keeps an index for each own address. The first operation that names the address creates it; from
// then on it opens and closes with the chat database.
// Letter case in an address does not matter. Any thread may call.
class TFtsManagerImpl final : public IFtsManager {
 public:
  // The manager over the process-wide databases. Never destroyed.
  static TFtsManagerImpl& getInstance();

  // `databases` must outlive the manager.
  explicit TFtsManagerImpl(TUserDb& databases);
  ~TFtsManagerImpl() override;

  // Null for an address that can have no chat database, and before `setDataPath`.
  TFtsHandle* getHandle(const std::string& quarid);

  // The operations of `TFtsHandle` on the address's index; false without one.
  bool addRelations(const std::string& quarid, const std::vector<TFtsRelationRow>& rows);
  bool deleteRelations(const std::string& quarid, const std::vector<TFtsTableRelation>& relations);
  bool deleteRelationsByType(const std::string& quarid, int32_t mask);

  bool setDataPath(const std::string& folder) override;
  bool activateUser(const std::string& quarid) override;
  bool deactivateUser(const std::string& quarid) override;

  bool searchSession(const std::string& quarid, const std::string& text,
                     SessionList& sessions) override;
  bool searchContact(const std::string& quarid, const std::string& text,
                     ContactList& contacts) override;
  bool searchGroup(const std::string& quarid, const std::string& text, GroupList& groups) override;
  bool searchGroupMember(const std::string& quarid, const std::string& text,
                         MemberList& members) override;
  bool searchCard(const std::string& quarid, const std::string& text, CardList& cards) override;
  bool searchMsg(const std::string& quarid, const std::string& text,
                 MessageList& messages) override;
  bool searchMsgInSession(const std::string& quarid, const std::string& sessionId,
                          const std::string& text, MessageList& messages) override;
  bool searchFile(const std::string& quarid, const std::string& sessionId, const std::string& text,
                  MessageList& messages) override;
  bool searchEml(const std::string& quarid, const std::string& sessionId, const std::string& text,
                 MessageList& messages) override;
  bool findMessages(const std::string& quarid, const std::string& sessionId, int32_t kinds,
                    const std::string& text, const FoundMessageVisitor& visit) override;
  bool queryRelationOfUser(const std::string& quarid, const std::string& text, int32_t mask,
                           FtsRelationList& relations) override;

  ByAccount<FtsRelationList> queryRelation(const Texts& quarids, const std::string& text,
                                           int32_t mask) override;
  ByAccount<std::map<int32_t, Texts>> queryRelationsByType(const Texts& quarids,
                                                           const std::string& text,
                                                           int32_t mask) override;
  ByAccount<std::map<std::string, Texts>> searchRelationsByExt(
      const Texts& quarids, const std::string& text, int32_t kind, const Texts& extValues,
      const std::string& masterId) override;
  ByAccount<Texts> queryGroupInfosWithChatType(const Texts& quarids, const std::string& text,
                                               const Texts& chatTypes) override;
  ByAccount<FtsRecordList> querySessionRecords(const Texts& quarids,
                                               const std::string& text) override;
  ByAccount<FtsRecordList> queryGroupInfos(const Texts& quarids, const std::string& text) override;
  ByAccount<FtsRecordList> queryTopicInfos(const Texts& quarids, const std::string& text) override;

 private:
  // Opens the index if there is one, so that it also follows an account that never logs in.
  void resumeIndex(const std::string& address, TChatDb& chat);
  // Made when missing. Hold `mutex_`.
  TFtsHandle* handleOf(const std::string& address, TChatDb& chat);
  void dropHandle(TChatDb* chat);

  // Appends what `decode` makes of each matching row's `objData`, unless that is null. False when
  // no row matches.
  template <typename List>
  bool searchRecords(const std::string& quarid, const std::string& text, int32_t mask,
                     const std::string& masterId, auto decode, List& out);
  bool searchMessages(const std::string& quarid, const std::string& sessionId,
                      const std::string& text, int32_t mask, MessageList& messages);

  // `(handle.*query)(arguments..., hits)` for each address.
  template <typename Hits>
  ByAccount<Hits> queryEach(const Texts& quarids, auto query, const auto&... arguments);

  TUserDb& databases_;
  std::mutex mutex_;
  std::string dataPath_;
  std::map<TChatDb*, std::unique_ptr<TFtsHandle>> handles_;
};

}  // namespace lvrx
