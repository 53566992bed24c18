#include "common/task/trace.h"

#include <cinttypes>

#include "common/ids.h"
#include "common/scopeexit.h"
#include "common/task/timer.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int64_t kDumpIntervalMs = 25000;

}  // namespace

trace_task::trace_task(std::function<void()> call, SourceLocation origin)
    : trace_task(std::move(call), origin.file_name(), origin.function_name(), origin.line()) {}

trace_task::trace_task(std::function<void()> call, std::string file, std::string function, int line)
    : info_(std::make_shared<TTraceInfo>(TTraceInfo{std::move(file), std::move(function), line})),
      call_(std::move(call)),
      id_(createGuid()) {}

void trace_task::operator()() const {
  const uint64_t hash = stringHash(info_->function);
  TTrace::getInstance().begin(hash, id_, info_);
  const ScopeExit unlist([&] { TTrace::getInstance().end(hash, id_); });
  call_();
}

TTrace& TTrace::getInstance() {
  static auto* const instance = new TTrace;
  return *instance;
}

TTrace::TTrace() {
  static auto* const timer = new TTimer;
  timer->schedule([this] { trace(); }, kDumpIntervalMs, kDumpIntervalMs, "");
}

void TTrace::begin(uint64_t hash, const std::string& id, std::shared_ptr<const TTraceInfo> info) {
  const std::lock_guard lock(mutex_);
  registry_[hash].emplace(id, std::move(info));
}

void TTrace::end(uint64_t hash, const std::string& id) {
  const std::lock_guard lock(mutex_);
  auto& tasks = registry_[hash];
  tasks.erase(id);
  if (tasks.empty()) registry_.erase(hash);
}

void TTrace::trace() {
  LOG_INFO << "[TTrace]=========================";
  const std::lock_guard lock(mutex_);
  for (const auto& [hash, tasks] : registry_) {
    LOG_INFO << "TTrace::trace entry addr:\t" << formatString("%016" PRIX64, hash);
    for (const auto& [id, info] : tasks) {
      LOG_INFO << "[type TASKQUEUE TASK] status: executing uuid: " << id << " file: " << info->file
               << ":" << info->line << "-->::" << info->function;
    }
    LOG_INFO << "\n";
  }
}

void TTrace::clear() {
  const std::lock_guard lock(mutex_);
  registry_.clear();
}

}  // namespace lvrx
