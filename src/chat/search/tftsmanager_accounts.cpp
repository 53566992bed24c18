#include "chat/ftsdb/tftshandle.h"
#include "chat/search/tftsmanager.h"

namespace lvrx {

template <typename Hits>
IFtsManager::ByAccount<Hits> TFtsManagerImpl::queryEach(const Texts& quarids, auto query,
                                                        const auto&... arguments) {
  ByAccount<Hits> byAccount;
  for (const std::string& quarid : quarids) {
    TFtsHandle* handle = getHandle(quarid);
    Hits hits;
    if (handle && (handle->*query)(arguments..., hits)) byAccount.emplace(quarid, std::move(hits));
  }
  return byAccount;
}

auto TFtsManagerImpl::queryRelation(const Texts& quarids, const std::string& text, int32_t mask)
    -> ByAccount<FtsRelationList> {
  return queryEach<FtsRelationList>(quarids, &TFtsHandle::search, text, mask);
}

auto TFtsManagerImpl::queryRelationsByType(const Texts& quarids, const std::string& text,
                                           int32_t mask) -> ByAccount<std::map<int32_t, Texts>> {
  return queryEach<std::map<int32_t, Texts>>(quarids, &TFtsHandle::searchGroupedByType, text, mask);
}

auto TFtsManagerImpl::searchRelationsByExt(const Texts& quarids, const std::string& text,
                                           int32_t kind, const Texts& extValues,
                                           const std::string& masterId)
    -> ByAccount<std::map<std::string, Texts>> {
  return queryEach<std::map<std::string, Texts>>(quarids, &TFtsHandle::searchByExt, text, kind,
                                                 extValues, masterId);
}

auto TFtsManagerImpl::queryGroupInfosWithChatType(const Texts& quarids, const std::string& text,
                                                  const Texts& chatTypes) -> ByAccount<Texts> {
  return queryEach<Texts>(quarids, &TFtsHandle::queryGroupInfosWithChatType, text, chatTypes);
}

auto TFtsManagerImpl::querySessionRecords(const Texts& quarids, const std::string& text)
    -> ByAccount<FtsRecordList> {
  return queryEach<FtsRecordList>(quarids, &TFtsHandle::querySessions, text);
}

auto TFtsManagerImpl::queryGroupInfos(const Texts& quarids, const std::string& text)
    -> ByAccount<FtsRecordList> {
  return queryEach<FtsRecordList>(quarids, &TFtsHandle::queryGroups, text);
}

auto TFtsManagerImpl::queryTopicInfos(const Texts& quarids, const std::string& text)
    -> ByAccount<FtsRecordList> {
  return queryEach<FtsRecordList>(quarids, &TFtsHandle::queryTopics, text);
}

}  // namespace lvrx
