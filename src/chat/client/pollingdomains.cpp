#include "chat/client/pollingdomains.h"

#include <algorithm>

#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

// Empty for a malformed setting.
PollingGroups parseSetting(const std::string& text) {
  const Json::Value setting = parseJsonOrNull(text);
  if (!setting.isObject()) return {};
  PollingGroups groups;
  for (const std::string& gateway : setting.getMemberNames()) {
    for (const Json::Value& entry : readArray(setting, gateway)) {
      if (entry.isObject() || entry.isArray()) return {};
      groups[gateway].insert(stringOf(entry));
    }
  }
  return groups;
}

std::string writeSetting(const PollingGroups& groups) {
  Json::Value setting(Json::objectValue);
  for (const auto& [gateway, entries] : groups) setting[gateway] = toJsonArray(entries);
  return styledJson(setting);
}

void applyChanges(PollingGroups& groups, bool add, const PollingGroups& changes) {
  for (const auto& [gateway, changed] : changes) {
    std::set<std::string>& entries = groups[gateway];
    for (const std::string& entry : changed) {
      if (add) {
        entries.insert(entry);
      } else {
        entries.erase(entry);
      }
    }
    if (entries.empty()) groups.erase(gateway);
  }
}

}  // namespace

TError PollingDomains::updatePollingGroups(const std::string& quarid, bool add,
                                           const PollingGroups& changes) {
  const std::lock_guard lock(mutex_);
  const auto [account, isFirstUse] = pollingGroups_.try_emplace(toLower(quarid));
  PollingGroups& groups = account->second;
  if (isFirstUse) groups = parseSetting(store_.load(quarid));
  applyChanges(groups, add, changes);
  return store_.save(quarid, writeSetting(groups));
}

std::vector<std::string> PollingDomains::reloadPollingDomains(const std::string& quarid) {
  const std::lock_guard lock(mutex_);
  const PollingGroups stored = parseSetting(store_.load(quarid));
  if (stored.empty()) return {};
  applyChanges(pollingGroups_[toLower(quarid)], /*add=*/true, stored);

  const auto isOwn = [&](const std::string& sessionId) {
    return equalsIgnoreCase(sessionOwner(sessionId), quarid);
  };
  std::vector<std::string> gateways;
  for (const auto& [gateway, entries] : stored) {
    if (std::ranges::any_of(entries, isOwn)) gateways.push_back(gateway);
  }
  return gateways;
}

}  // namespace lvrx
