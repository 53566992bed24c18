#pragma once

#include "chat/api/iftsmanager.h"

namespace lvrx {

// Every operation fails or finds nothing.
class TFtsManagerImpl final : public IFtsManager {
 public:
  static TFtsManagerImpl& getInstance() {
    static auto* const instance = new TFtsManagerImpl;
    return *instance;
  }

  bool setDataPath(const std::string&) override { return false; }
  bool activateUser(const std::string&) override { return false; }
  bool deactivateUser(const std::string&) override { return false; }
  bool searchSession(const std::string&, const std::string&, SessionList&) override {
    return false;
  }
  bool searchContact(const std::string&, const std::string&, ContactList&) override {
    return false;
  }
  bool searchGroup(const std::string&, const std::string&, GroupList&) override { return false; }
  bool searchGroupMember(const std::string&, const std::string&, MemberList&) override {
    return false;
  }
  bool searchCard(const std::string&, const std::string&, CardList&) override { return false; }
  bool searchMsg(const std::string&, const std::string&, MessageList&) override { return false; }
  bool searchMsgInSession(const std::string&, const std::string&, const std::string&,
                          MessageList&) override {
    return false;
  }
  bool searchFile(const std::string&, const std::string&, const std::string&,
                  MessageList&) override {
    return false;
  }
  bool searchEml(const std::string&, const std::string&, const std::string&,
                 MessageList&) override {
    return false;
  }
  bool queryRelationOfUser(const std::string&, const std::string&, int32_t,
                           FtsRelationList&) override {
    return false;
  }
  ByAccount<FtsRelationList> queryRelation(const Texts&, const std::string&, int32_t) override {
    return {};
  }
  ByAccount<std::map<int32_t, Texts>> queryRelationsByType(const Texts&, const std::string&,
                                                           int32_t) override {
    return {};
  }
  ByAccount<std::map<std::string, Texts>> searchRelationsByExt(const Texts&, const std::string&,
                                                               int32_t, const Texts&,
                                                               const std::string&) override {
    return {};
  }
  ByAccount<Texts> queryGroupInfosWithChatType(const Texts&, const std::string&,
                                               const Texts&) override {
    return {};
  }
  ByAccount<FtsRecordList> querySessionRecords(const Texts&, const std::string&) override {
    return {};
  }
  ByAccount<FtsRecordList> queryGroupInfos(const Texts&, const std::string&) override { return {}; }
  ByAccount<FtsRecordList> queryTopicInfos(const Texts&, const std::string&) override { return {}; }
};

}  // namespace lvrx
