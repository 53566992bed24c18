#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "chat/ftsdb/backlogflag.h"
#include "chat/ftsdb/changewatcher.h"
#include "common/task/taskqueue.h"

namespace lvrx {

class TFtsHandle;

// Keeps an index in step with its chat database, on a worker thread and without help from the code
// that writes there. The worker never holds the locks of both databases, and either for one batch
// of rows at a time.
class TFtsIndexer {
 public:
  TFtsIndexer(TChatDb& chat, TFtsHandle& index, const std::string& indexPath);
  // Drops the work that is not done yet. The next indexer then rebuilds the index, as it does when
  // the process ends with work left.
  ~TFtsIndexer();

  // Catches up with what happened while no indexer ran. `dueRebuild` is a mask, or 0.
  void start(int32_t dueRebuild);

  // Indexes all rows of the kinds in `mask` again; see also `kFtsFullRebuild`.
  void scheduleRebuild(int32_t mask);

  // Waits until everything that was committed or scheduled so far is indexed.
  void drain();

 private:
  void post(RowChanges changes, int32_t rebuildMask);
  void work();
  // Both give false when a write to the index failed, or when stopping.
  bool rebuild(int32_t mask);
  bool indexChanges(const RowChanges& changes);
  std::vector<TFtsRelationRow> readRows(const SourceTable& table, const sqlitedb::Sql& rowIds);

  TChatDb& chat_;
  TFtsHandle& index_;
  std::atomic<bool> stopping_ = false;

  std::mutex mutex_;
  RowChanges changes_;   // Of all commits since the worker last looked.
  BacklogFlag backlog_;  // Set from before a commit is stored until the worker has caught up.
  int32_t rebuildMask_;
  bool posted_ = false;

  TaskQueue worker_{1, "FtsIndexer"};
  ChangeWatcher watcher_;  // Last, since its hooks use all the rest.
};

}  // namespace lvrx
