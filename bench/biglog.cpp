// Opening a database whose write-ahead log a crash left at 320 MiB, against opening the same
// database without a log: each in a process of its own, by its peak resident memory.

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/files.h"
#include "support/command.h"
#include "support/report.h"
#include "support/tempdir.h"
#include "tdb/csqlitedb.h"

namespace lvrx::bench {
namespace {

constexpr int64_t kLogBytes = 320LL << 20;
constexpr int kRowBytes = 64 * 1024;
constexpr int kRowsPerTransaction = 64;
constexpr double kLimit = 3;  // The log may cost its pages in passing, never itself.
constexpr std::string_view kOpenArgument = "--open";
constexpr std::string_view kPeakMark = "peak KiB: ";  // The engine's log shares the output.

void exec(sqlite3* handle, const std::string& sql) {
  require(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
}

// "logged.db" with its log, as a killed process leaves them, and "idle.db" with the same rows
// folded back into it.
void makeDatabases(const test::TempDir& folder) {
  sqlite3* handle = nullptr;
  require(sqlite3_open(folder.file("source.db").c_str(), &handle) == SQLITE_OK);
  exec(handle, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x)");
  while (fileSize(folder.file("source.db-wal")) < kLogBytes) {
    exec(handle, "BEGIN");
    for (int row = 0; row < kRowsPerTransaction; ++row) {
      exec(handle, "INSERT INTO t VALUES (randomblob(" + std::to_string(kRowBytes) + "))");
    }
    exec(handle, "COMMIT");
  }
  for (const char* name : {"logged.db", "idle.db"}) {
    require(copyFile(folder.file("source.db"), folder.file(name)));
    require(copyFile(folder.file("source.db-wal"), folder.file(std::string(name) + "-wal")));
  }
  sqlite3_close(handle);
  require(sqlite3_open(folder.file("idle.db").c_str(), &handle) == SQLITE_OK);
  exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(handle);
}

// The child's part: opens the database through the engine's wrapper and prints its peak in KiB.
int openAndReport(const std::string& path) {
  sqlitedb::CSqliteDB db(path, {});
  bool anyTable = false;
  require(db.isOpen() && db.listTables(anyTable) && anyTable);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s%ld\n", kPeakMark.data(), usage.ru_maxrss);
  std::fflush(stdout);
  return 0;
}

double peakMebibytesOpening(const std::string& path) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const test::CommandResult run = test::runCommand({self, std::string(kOpenArgument), path});
  require(run.status == 0);
  const size_t mark = run.output.find(kPeakMark);
  require(mark != std::string::npos);
  return std::stod(run.output.substr(mark + kPeakMark.size())) / 1024;
}

int run() {
  const test::TempDir folder;
  makeDatabases(folder);
  Report report;
  const double idle = peakMebibytesOpening(folder.file("idle.db"));
  const double logged = peakMebibytesOpening(folder.file("logged.db"));
  report.add("biglog.open_peak", "MiB", logged, idle, kLimit);
  return report.exitCode();
}

}  // namespace
}  // namespace lvrx::bench

int main(int argc, char** argv) {
  if (argc == 3 && argv[1] == lvrx::bench::kOpenArgument)
    return lvrx::bench::openAndReport(argv[2]);
  return lvrx::bench::run();
}
