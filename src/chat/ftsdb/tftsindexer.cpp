#include "chat/ftsdb/tftsindexer.h"

#include <future>
#include <utility>

#include "chat/ftsdb/sourcetables.h"
#include "chat/ftsdb/tftshandle.h"

namespace lvrx {
namespace {

using sqlitedb::Row;
using sqlitedb::Sql;

// A search waits for the transaction that is being written, so none grows far beyond this.
constexpr size_t kRowsPerTransaction = 4096;

}  // namespace

TFtsIndexer::TFtsIndexer(TChatDb& chat, TFtsHandle& index, const std::string& indexPath)
    : chat_(chat),
      index_(index),
      backlog_(indexPath),
      rebuildMask_(backlog_.isSet() ? kFtsFullRebuild : 0),
      watcher_(chat, [this](RowChanges changes) { post(std::move(changes), 0); }) {}

void TFtsIndexer::start(int32_t dueRebuild) {
  chat_.setResetListener([this] { scheduleRebuild(kFtsFullRebuild); });
  post({}, watcher_.missedWrites() ? kFtsFullRebuild : dueRebuild);
}

TFtsIndexer::~TFtsIndexer() {
  chat_.setResetListener({});
  const std::scoped_lock lock(mutex_);
  stopping_ = true;
}

void TFtsIndexer::scheduleRebuild(int32_t mask) { post({}, mask); }

void TFtsIndexer::post(RowChanges changes, int32_t rebuildMask) {
  const std::scoped_lock lock(mutex_);
  changes_.merge(std::move(changes));
  rebuildMask_ |= rebuildMask;
  if (changes_.empty() && rebuildMask_ == 0) return;
  backlog_.set(true);
  if (!stopping_ && !std::exchange(posted_, true)) worker_.addTask([this] { work(); });
}

void TFtsIndexer::drain() {
  // Twice, since work that meets damage leaves a rebuild behind it.
  for (int round = 0; round < 2; ++round) {
    const auto done = std::make_shared<std::promise<void>>();
    worker_.addTask([done] { done->set_value(); });
    done->get_future().wait();
  }
}

void TFtsIndexer::work() {
  std::unique_lock lock(mutex_);
  RowChanges changes = std::exchange(changes_, {});
  const int32_t rebuildMask = std::exchange(rebuildMask_, 0);
  posted_ = false;
  lock.unlock();

  const bool rebuilt = rebuildMask == 0 || rebuild(rebuildMask);
  const bool indexed = rebuilt && indexChanges(changes);

  // What failed, on a busy file or a full disk, goes again with the next commit.
  lock.lock();
  if (!rebuilt) rebuildMask_ |= rebuildMask;
  if (!indexed) changes_.merge(std::move(changes));
  backlog_.set(!changes_.empty() || rebuildMask_ != 0);
}

bool TFtsIndexer::rebuild(int32_t mask) {
  if (mask == kFtsFullRebuild && !index_.clear()) return false;
  RowChanges all;
  for (const SourceTable& table : sourceTables()) {
    std::set<int64_t>& rowIds = all.rowIds[&table];
    chat_.forEachRow("select rowid from " + table.name + table.whereIndexed(mask),
                     [&](const Row& row) { rowIds.insert(row.getInt64(0)); });
  }
  return indexChanges(all) && index_.finishRebuild(mask);
}

bool TFtsIndexer::indexChanges(const RowChanges& changes) {
  std::set<TFtsHookDeleteOperation> goneKeys = changes.formerKeys;
  std::vector<TFtsRelationRow> rows;
  for (const auto& [table, rowIds] : changes.rowIds) {
    for (const Sql& batch : sqlitedb::inBatches(rowIds)) {
      if (stopping_) return false;
      for (TFtsRelationRow& row : readRows(*table, batch)) {
        goneKeys.erase(row.olderCopies());
        rows.push_back(std::move(row));
      }
      if (rows.size() >= kRowsPerTransaction && !index_.addRelatin(std::exchange(rows, {}))) {
        return false;
      }
    }
  }

  std::vector<TFtsHookDeleteOperation> deletes;
  for (const TFtsHookDeleteOperation& key : goneKeys) {
    deletes.push_back(key);
    if (deletes.size() >= kRowsPerTransaction &&
        !index_.executeDeletes(std::exchange(deletes, {}))) {
      return false;
    }
  }
  return index_.write(deletes, rows);
}

std::vector<TFtsRelationRow> TFtsIndexer::readRows(const SourceTable& table, const Sql& rowIds) {
  std::vector<TFtsRelationRow> rows;
  chat_.forEachRow(
      "select * from " + table.name + table.whereIndexed(kFtsAnyKind) + "and rowid in" + rowIds,
      [&](const Row& source) {
        if (auto row = table.buildRow(table.readSource(source))) rows.push_back(std::move(*row));
      });
  return rows;
}

}  // namespace lvrx
