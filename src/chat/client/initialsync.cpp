#include "chat/client/initialsync.h"

#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "chat/api/ichatmanager.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/itopicmanager.h"
#include "chat/client/tclientmanager.h"
#include "chat/db/tdbimpl.h"
#include "common/clock.h"
#include "common/errorcodes.h"
#include "common/settings.h"
#include "common/task/trace.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr std::chrono::seconds kRouterLoadLimit{15};
constexpr int kFirstTopicPageSize = 20;
// The pulls that left holes are run again up to this many times, after pauses of 1, 2, 4... s.
constexpr int kFillAttempts = 5;
constexpr std::chrono::milliseconds kFirstFillPause{1000};
// The text of the last report, with code kErrTimeout, while some missed events have not come.
constexpr char kHistoryIncomplete[] = "history incomplete, fetching the rest";

void keepFirstFailure(TError& result, const TError& next) {
  if (result.isSuccess() && !next.isSuccess()) result = next;
}

}  // namespace

void InitialSync::run() const {
  Holes holes{.gaps = client_.eventGapsOf(quarid_)};
  const TError contacts = syncContacts();
  report(SyncInfoType::Contacts, contacts);
  if (!contacts.isSuccess()) return report(SyncInfoType::Complete, contacts);

  holes.fetchedFirst = LVRXDBImpl::getInstance().fetchedFirstIds(quarid_);
  if (std::string gateway; !syncChat(gateway)) holes.gateways.push_back(gateway);
  report(SyncInfoType::Chat, {});
  syncSessionLists();
  takeCountsOfListedSessions();
  report(SyncInfoType::SessionLists, {});
  const TError organisation = syncOrganisation();
  report(SyncInfoType::Organisation, organisation);
  // Once, with all that the steps changed: a long list comes in parts, and an app puts one list
  // together from them.
  announceSessions();

  if (!organisation.isSuccess()) {
    report(SyncInfoType::Complete, organisation);
  } else if (!holes.gateways.empty()) {
    holes.toldIncomplete = true;
    report(SyncInfoType::Complete, {kErrTimeout, kHistoryIncomplete});
  } else {
    reportComplete();
  }
  client_.postMessageTask(
      trace_task([sync = *this, holes = std::move(holes)] { sync.syncOtherGateways(holes); }));
}

void InitialSync::reportComplete() const {
  LVRXDBImpl::getInstance().setSyncMark(quarid_, SyncMark::LastInitialTime, nowMillis());
  report(SyncInfoType::Complete, {kOk, "sync quarid complete"});
}

TError InitialSync::syncContacts() const {
  // On a fresh installation the root router document may still be on its way.
  if (client_.getServiceUrl(settings::kDomainsService.value()).empty()) {
    client_.getDnsManager().waitForLoad(kRouterLoadLimit);
  }
  IContactManager& contacts = client_.getContactManager();
  DomainList domains;
  if (TError result = contacts.getDomainListFromServer(domains); !result.isSuccess()) return result;
  CardList cards;
  contacts.syncMyCardsFromCloud(quarid_, cards);
  contacts.getContactListFromServer(quarid_);
  return {};
}

bool InitialSync::syncChat(std::string& gateway) const {
  checkTargetLink(client_, quarid_, gateway);
  bool changed = false;
  client_.getChatManager().syncUnreadCount(quarid_, changed, gateway);
  return pullEvents(gateway, changed);
}

// The server's unread counts include the messages that are pulled here, each of which raises its
// session's count once more. So counts that were taken before are taken again.
bool InitialSync::pullEvents(const std::string& gateway, bool countsTaken) const {
  const bool pulled = client_.syncSessionEvent(quarid_, gateway).isSuccess();
  if (countsTaken) client_.getChatManager().syncUnreadCount(quarid_, countsTaken, gateway);
  return pulled;
}

void InitialSync::syncSessionLists() const {
  std::vector<std::function<void()>> fetches;
  for (const ChatType type : {ChatType::Single, ChatType::NGroup, ChatType::Group}) {
    fetches.emplace_back([this, type] {
      client_.getChatManager().getSessionListFromServer(type, quarid_, ArchiveStatus::Any, {});
    });
  }
  fetches.emplace_back([this] {
    MessageList topics;
    client_.getTopicManager().getTopicMessageListFromServer(
        {.myQuarid = quarid_,
         .pageSize = kFirstTopicPageSize,
         .archiveStatus = ArchiveStatus::Archived},
        topics);
  });

  // Side by side, on threads that are let go of rather than joined: a host that exits while this
  // waits leaves no ended thread behind unjoined. Each thread holds the latch until it is done.
  const auto done = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(fetches.size()));
  for (std::function<void()>& fetch : fetches) {
    auto run = [done, fetch = std::move(fetch)] {
      runGuarded("syncSessionLists", fetch);
      done->count_down();
    };
    try {
      std::thread(run).detach();
    } catch (const std::system_error&) {
      run();  // No thread to be had: this one fetches.
    }
  }
  done->wait();
}

// The session lists make the sessions that a new device did not have when it took the server's
// counts, and count the last message they store as unread, though another device may have read it.
void InitialSync::takeCountsOfListedSessions() const {
  bool changed = false;
  client_.getChatManager().syncUnreadCount(quarid_, changed, /*gateway=*/{});
}

TError InitialSync::syncOrganisation() const {
  IContactManager& contacts = client_.getContactManager();
  DomainList domains;
  TError result = contacts.getOrgDomainListFromServer(quarid_, domains);
  if (contacts.isOrgDomain(quarid_)) {
    keepFirstFailure(result, contacts.getOrgContactListFromServer(quarid_));
    keepFirstFailure(result, contacts.getOrgDepartmentsFromServer(quarid_));
  }
  keepFirstFailure(result, contacts.syncMailGroupFromServer(quarid_));
  return result;
}

// A message that a fetch stored before its event came is noted, so that the event counts it when it
// comes. Once every gateway's pull has completed, the event of each that was noted before the pulls
// began has come, unless it never will, as for history whose events are long past: those notes go,
// after the events that the pulls left queued, so that none of them finds its note gone.
void InitialSync::syncOtherGateways(Holes holes) const {
  for (const std::string& gateway : client_.reloadPollingDomains(quarid_)) {
    if (!syncGatewaySessions(gateway)) holes.gateways.push_back(gateway);
  }
  if (holes.gateways.empty()) return endPulls(holes);
  scheduleFill(std::move(holes));
}

void InitialSync::scheduleFill(Holes holes) const {
  if (holes.attempt == kFillAttempts) {
    LOG_ERROR << "the history of " << quarid_ << " stays incomplete until the next login";
    return;
  }
  const std::chrono::milliseconds pause = kFirstFillPause * (1 << holes.attempt);
  LOG_INFO << "the history of " << quarid_ << " is incomplete; fetched again in " << pause.count()
           << " ms";
  ++holes.attempt;
  client_.postMessageTaskAfter(
      pause, trace_task([sync = *this, holes = std::move(holes)] { sync.fillHoles(holes); }));
}

void InitialSync::fillHoles(Holes holes) const {
  // A new login, or a lost connection, starts a sync of its own, which pulls all again.
  if (client_.eventGapsOf(quarid_) != holes.gaps || !client_.isQuaridLoggedIn(quarid_)) return;
  std::erase_if(holes.gateways, [this](const std::string& gateway) {
    return pullEvents(gateway, /*countsTaken=*/true);
  });
  if (!holes.gateways.empty()) return scheduleFill(std::move(holes));
  client_.getChatManager().notifySessionList(quarid_);
  endPulls(holes);
  if (holes.toldIncomplete) reportComplete();
}

void InitialSync::endPulls(const Holes& holes) const {
  if (holes.fetchedFirst.empty()) return;
  client_.afterQueuedEvents([account = quarid_, fetchedFirst = holes.fetchedFirst] {
    LVRXDBImpl::getInstance().forgetFetchedFirst(account, fetchedFirst);
  });
}

// Here the session list is announced whatever the login type, once for the gateway.
bool InitialSync::syncGatewaySessions(const std::string& gateway) const {
  IChatManager& chat = client_.getChatManager();
  for (const ChatType type : {ChatType::NGroup, ChatType::Group}) {
    chat.getSessionListFromServer(type, quarid_, ArchiveStatus::Any, gateway);
  }
  bool changed = false;
  chat.syncUnreadCount(quarid_, changed, gateway);
  const bool pulled = pullEvents(gateway, changed);
  chat.notifySessionList(quarid_);
  return pulled;
}

void InitialSync::announceSessions() const {
  if (loginType_ == kLoginTypeDefault) client_.getChatManager().notifySessionList(quarid_);
}

}  // namespace lvrx
