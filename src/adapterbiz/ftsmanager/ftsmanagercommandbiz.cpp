/*
 * Runs the full-text search commands from one table that ties each command to its handler and log
 * tag. The constructor registers a lambda for each row, which builds a Search from the request and
 * hands it to the handler. The handler picks the IFtsManager method and the JSON writer. Searches
 * in one account go through inAccount, which treats no result as an error; queries over several
 * addresses go through acrossAccounts, which gives rows grouped by address.
 */
#include "adapterbiz/ftsmanager/ftsmanagercommandbiz.h"

#include "adapterbiz/engine.h"
#include "adapterbiz/ftsmanager/avatarfill.h"
#include "adapterbiz/json/listjson.h"
#include "chat/api/iftsmanager.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// One search command while it runs.
class Search {
 public:
  // Throwing here refuses the request before its handler runs, so the handlers can count on the
  // field being present.
  Search(const Request& request, const char* logTag) : request(request), logTag_(logTag) {
    if (!request.findString("searchTxt")) {
      throw Request::Refusal{{kErrFailed, "searchTxt field error."}};
    }
    text_ = request.searchText("searchTxt");
  }

  // Runs `search(quarid, ids..., text, records)`. Finding nothing is an error.
  template <typename Records>
  Answer inAccount(std::string (*toJson)(const TError&, const Records&), auto search,
                   const auto&... ids) const {
    Records records;
    // `ids` go between the account and the text, so a manager method with extra parameters must
    // take them in that place.
    const bool found = (ftsManager().*search)(request.account(), ids..., text(), records);
    const TError result(found ? kOk : kErrFailed, "");
    log(request.account(), result, records.size());
    // When nothing is found the answer is the bare error, without an empty list.
    return found ? Answer(toJson(result, records)) : Answer(result);
  }

  // Runs `search(quarid, ids..., text, visit)`, which hands each message found to `visit`.
  Answer inAccount(auto search, const auto&... ids) const {
    // Messages are added to the answer as the manager visits them, so no list of records is built
    // first.
    FoundMessagesAnswer answer;
    const bool found =
        (ftsManager().*search)(request.account(), ids..., text(),
                               [&](const TMessageView& message) { answer.add(message); });
    const TError result(found ? kOk : kErrFailed, "");
    log(request.account(), result, answer.size());
    return found ? Answer(std::move(answer).finish(result)) : Answer(result);
  }

  // Gives the rows by address of `query(quarids, text, arguments...)`.
  auto acrossAccounts(auto query, const auto&... arguments) const {
    const std::vector<std::string> quarids = request.accounts();
    auto byAccount = (ftsManager().*query)(quarids, text(), arguments...);
    size_t count = 0;
    // Rows are summed over the addresses: 2 for one and 3 for another are logged as 5.
    for (const auto& [quarid, rows] : byAccount) count += rows.size();
    // These queries return rows but no result, so a default TError stands in for the code, here
    // and in the JSON of the callers.
    log(joinStrings(quarids, ","), {}, count);
    return byAccount;
  }

  // Only a reference: a Search must not outlive the handler call it was made for.
  const Request& request;

 private:
  const std::string& text() const { return text_; }

  void log(const std::string& quarids, const TError& result, size_t rows) const {
    LOG_INFO << logTag_ << " quarid:" << quarids << " code:" << result.code << " rows:" << rows;
  }

  // Points to a literal in kCommands, so it needs no copy.
  const char* logTag_;
  std::string text_;
};

Answer searchSession(const Search& search) {
  return search.inAccount(sessionListToJson, &IFtsManager::searchSession);
}

Answer searchGroup(const Search& search) {
  return search.inAccount(groupListToJson, &IFtsManager::searchGroup);
}

Answer searchContact(const Search& search) {
  return search.inAccount(contactListToJson, &IFtsManager::searchContact);
}

Answer searchCard(const Search& search) {
  return search.inAccount(cardListToJson, &IFtsManager::searchCard);
}

Answer searchGMem(const Search& search) {
  return search.inAccount(groupMemberListToJson, &IFtsManager::searchGroupMember);
}

// The kinds are a template argument, so that each combination is a plain function that fits the
// `run` pointer of the table. searchMsg, for one, asks for text and mail messages together.
template <int32_t kKinds>
Answer searchMessages(const Search& search) {
  return search.inAccount(&IFtsManager::findMessages, search.request.sessionId(), kKinds);
}

Answer queryRelation(const Search& search) {
  const auto byAccount =
      search.acrossAccounts(&IFtsManager::queryRelation, search.request.getIntParam("dataType"));
  AvatarUrls urls;
  for (const auto& [quarid, rows] : byAccount) {
    for (const auto& row : rows) {
      // Rows of other types stay as they are. The map is const but its rows are held by pointer,
      // so the avatar is written into the row itself and the JSON below shows it.
      if (row->type == kFtsContact) fillRelationAvatar(row->objData, urls);
    }
  }
  return relationListToJson({}, byAccount);
}

// Serves the queries whose rows are groups or sessions; the query is a template argument for the
// same reason as the kinds above.
template <auto kQuery>
Answer queryWithAvatars(const Search& search) {
  const auto byAccount = search.acrossAccounts(kQuery);
  AvatarUrls urls;
  for (const auto& [quarid, records] : byAccount) {
    for (const auto& record : records) fillRecordAvatar(record->objData, urls);
  }
  return recordListToJson({}, byAccount);
}

Answer queryGroupInfosWithChatType(const Search& search) {
  return groupInfosToJson({},
                          search.acrossAccounts(&IFtsManager::queryGroupInfosWithChatType,
                                                search.request.getStringArrayParam("chatTypes")));
}

Answer queryTopicInfos(const Search& search) {
  return recordListToJson({}, search.acrossAccounts(&IFtsManager::queryTopicInfos));
}

// `run` is a plain function pointer, which lets the whole table be constexpr.
struct SearchCommand {
  Command command;
  Answer (*run)(const Search&);
  const char* logTag;
};

constexpr SearchCommand kCommands[] = {
    {Command::searchSession, searchSession, "[FtsManagerCommandBiz]CommandSearchSession"},
    {Command::searchMsg, searchMessages<kFtsTextMessage | kFtsMailMessage>,
     "[FtsManagerCommandBiz]CommandSearchMsg"},
    {Command::searchGroup, searchGroup, "[FtsManagerCommandBiz]CommandSearchGroup"},
    {Command::searchContact, searchContact, "[FtsManagerCommandBiz]CommandSearchContact"},
    {Command::searchCard, searchCard, "[FtsManagerCommandBiz] CommandSearchCard"},
    {Command::searchFile, searchMessages<kFtsFileMessage>,
     "[FtsManagerCommandBiz]CommandSearchFile"},
    {Command::searchEml, searchMessages<kFtsMailMessage>, "[FtsManagerCommandBiz]CommandSearchEml"},
    {Command::searchGMem, searchGMem, "[FtsManagerCommandBiz]CommandSearchGMem"},
    {Command::queryRelation, queryRelation, "[FtsManagerCommandBiz]CommandQueryRelation"},
    {Command::querySessionRecords, queryWithAvatars<&IFtsManager::querySessionRecords>,
     "[FtsManagerCommandBiz]CommandQuerySessionRecords"},
    {Command::queryGroupInfos, queryWithAvatars<&IFtsManager::queryGroupInfos>,
     "[FtsManagerCommandBiz]CommandQueryGroupInfos"},
    {Command::queryGroupInfosWithChatType, queryGroupInfosWithChatType,
     "[FtsManagerCommandBiz]CommandQueryGroupInfosWithChatType"},
    {Command::queryTopicInfos, queryTopicInfos, "[FtsManagerCommandBiz]CommandQueryTopicInfos"},
};

}  // namespace

FtsManagerCommandBiz::FtsManagerCommandBiz() {
  for (const SearchCommand& row : kCommands) {
    // The lambda keeps a reference to its row. That holds because kCommands has static storage;
    // rows of a local table would be gone by the time a command arrives.
    addCommands({{row.command, [&row](const Request& request) {
                    return row.run({request, row.logTag});
                  }}});
  }
}

}  // namespace lvrx
