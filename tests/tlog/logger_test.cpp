/*
 * Writes through CLogImplEx into real files in a temporary folder and reads them back to check
 * order, rotation, removal, priorities and level switches. The fixture's `start` sets the switches
 * and then the path, `write` hands lines to the logger, and `contentOf` reads a level's file.
 * Lines may wait in a queue, so the tests flush, stop or ask for the last lines before they read.
 * The test of the folder's bound builds its own logger, because it passes a small limit to the
 * constructor.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "common/clock.h"
#include "common/files.h"
#include "common/scopeexit.h"
#include "common/text.h"
#include "support/standardoutput.h"
#include "support/tempdir.h"
#include "support/wait.h"
#include "tlog/clogimplex.h"

namespace tlog {
namespace {

using namespace lvrx;
using enum LogLevel;

// Tests pick a level with a number modulo 4, so this array has to keep four entries, with Info
// first and Warning second.
constexpr LogLevel kLevels[] = {Info, Warning, Error, Fatal};

class Logger : public testing::Test {
 protected:
  void start() {
    for (const LogLevel level : kLevels) log_.setLevelSwitch(level, true, true, /*console=*/false);
    log_.setPath(dir_.path());
  }
  void write(std::string line, LogLevel level = Info, Priority priority = Priority::Normal) {
    log_.write(std::move(line), priority, level);
  }
  // Counts whole days back from the start of the test rather than from the current time, so
  // repeated calls name the same file.
  std::string pathOf(LogLevel level, int daysAgo = 0) {
    return logFileName(dir_.path(), started_ - daysAgo * 24 * 60 * 60, level);
  }
  std::string contentOf(LogLevel level) { return readFile(pathOf(level)).value(); }

  // The logger is declared last and therefore destroyed first, while the folder it writes to still
  // exists.
  const test::TempDir dir_;
  const std::time_t started_ = nowSeconds();
  CLogImplEx log_;
};

TEST_F(Logger, EightThreadsLoseNoLine) {
  constexpr int kThreads = 8;
  constexpr int kLines = 1000;
  write("before the start");
  start();
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([=, this] {
      // Two threads share each level: threads 1 and 5, for example, both write warnings. Lines
      // from different threads may interleave, but those of one thread have to stay in order.
      for (int i = 0; i < kLines; ++i) write(formatString("%d %d", thread, i), kLevels[thread % 4]);
    });
  }
  // Clearing the vector joins the threads, so every write has returned before the logger stops.
  threads.clear();
  log_.stop();
  write("after the end");

  for (const LogLevel level : kLevels) {
    std::array<int, kThreads> next{};
    for (const std::string& line : splitString(contentOf(level), '\n')) {
      // The leading number names the thread and `next` holds the count expected from it. A lost,
      // doubled or reordered line breaks the match, and so would the lines written before the
      // start or after the end.
      const int thread = toInt(line);
      ASSERT_EQ(line, formatString("%d %d", thread, next.at(thread)++));
    }
    for (int thread = 0; thread < kThreads; ++thread) {
      // The Info file gathers all levels, 8000 lines in all, while the Warning file holds just the
      // 2000 of threads 1 and 5.
      EXPECT_EQ(next[thread], level == Info || level == kLevels[thread % 4] ? kLines : 0);
    }
  }
}

TEST_F(Logger, RotatesPastTheLimitToTheFirstFreeNumber) {
  writeFile(pathOf(Info), "");
  // Growing an empty file gives a nearly full log without writing its content. With two bytes
  // left, "a" and its newline reach the limit exactly, which does not rotate yet; "b" goes past
  // it, so "c" begins a new file. Since .part1 is taken, the full file becomes .part2.
  std::filesystem::resize_file(pathOf(Info), kMaxLogFileSize - 2);
  writeFile(pathOf(Info) + ".part1", "");
  start();
  for (const char* line : {"a", "b", "c"}) write(line);
  log_.flush();
  EXPECT_EQ(readFileRange(pathOf(Info) + ".part2", kMaxLogFileSize - 2, 4), "a\nb\n");
  EXPECT_EQ(contentOf(Info), "c\n");
}

TEST_F(Logger, RemovesOnlyLogsOlderThanAWeek) {
  const std::string old[] = {pathOf(Error, 8), pathOf(Info, 400) + ".part3"};
  // Exactly seven days is still young enough. The other two have an old date or a matching prefix,
  // but in a foreign file name or on a directory.
  const std::string kept[] = {pathOf(Info, 7), pathOf(Fatal, 7), dir_.file("other2001-01-01.txt"),
                              dir_.write("radav2001/file", "")};
  for (const auto& path : old) writeFile(path, "");
  for (const auto& path : kept) writeFile(path, "");
  start();
  // Removal happens some time after the path is set, hence the wait. The kept files are checked
  // only after the stop, as an earlier look could pass too soon.
  EXPECT_TRUE(test::waitUntil([&] { return std::ranges::none_of(old, fileExists); }));
  log_.stop();
  for (const auto& path : kept) EXPECT_TRUE(fileExists(path)) << path;
}

// Runs for "days": the files of past days that appear meanwhile, as after a restart, and the parts
// that rotation closes go as the logger writes, and the folder never holds more than its bound.
TEST(LogFolder, StaysWithinItsBoundWhileTheLoggerWrites) {
  constexpr int64_t kBound = 64 * 1024;
  const test::TempDir dir;
  // The logger may delete a part while this counts; one that has gone holds nothing.
  const auto bytesOfLogs = [&] {
    int64_t bytes = 0;
    for (const std::string& name : fileNamesIn(dir.path())) {
      if (name.starts_with("radav")) bytes += std::max<int64_t>(fileSize(dir.file(name)), 0);
    }
    return bytes;
  };
  const auto daysAgo = [&](int days) {
    return logFileName(dir.path(), nowSeconds() - days * 24 * 60 * 60, Info);
  };
  // This file alone is as big as the bound, so the limit can hold only if foreign files are
  // neither counted nor removed.
  const std::string other = dir.write("other.txt", std::string(kBound, 'o'));
  CLogImplEx log(kBound);
  for (const LogLevel level : kLevels) log.setLevelSwitch(level, true, true, /*console=*/false);
  log.setPath(dir.path());
  writeFile(daysAgo(8), "a week and a day ago");
  writeFile(daysAgo(1) + ".part1", std::string(kBound / 4, 'y'));

  const std::string line(100, 'l');
  int64_t most = 0;
  // The Info file alone is sent about 524,000 bytes, eight times the bound, so closed parts have
  // to go again and again during the loop. The size is sampled after every 500 lines, once they
  // are flushed.
  for (int i = 0; i < 5000; ++i) {
    log.write(std::to_string(i) + line, Priority::Normal, kLevels[i % 4]);
    if (i % 500 == 499) {
      log.flush();
      most = std::max(most, bytesOfLogs());
    }
  }
  log.write("the last line", Priority::Normal, Info);
  log.flush();
  EXPECT_LE(most, kBound);
  EXPECT_LE(bytesOfLogs(), kBound);
  EXPECT_FALSE(fileExists(daysAgo(8)));
  EXPECT_FALSE(fileExists(daysAgo(1) + ".part1"));  // The oldest closed file.
  EXPECT_TRUE(readFile(logFileName(dir.path(), nowSeconds(), Info))->ends_with("the last line\n"));
  EXPECT_TRUE(fileExists(other));
}

// The writer is held up on a pipe in place of the WARNING file, so that lines queue behind it.
TEST_F(Logger, AnUrgentLineOvertakesTheQueuedOnes) {
  ASSERT_EQ(mkfifo(pathOf(Warning).c_str(), 0600), 0);
  // Without O_NONBLOCK, opening a pipe for reading would wait for a writer, and the logger has not
  // opened it yet.
  const int pipe = open(pathOf(Warning).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  const int capacity = fcntl(pipe, F_GETPIPE_SZ);
  // One byte more than the pipe holds, so the writer has to block in the middle of this line.
  const std::string blocking(capacity + 1, 'w');
  std::string drained;
  const auto drain = [&] {
    return test::waitUntil([&] {
      char buffer[4096];
      for (ssize_t count; (count = read(pipe, buffer, sizeof buffer)) > 0;) {
        drained.append(buffer, count);
      }
      // Done only when the newline has come through as well: the line is capacity + 1 bytes long,
      // and capacity + 2 are needed.
      return drained.size() > blocking.size();
    });
  };
  // A failed assertion leaves the test early. Draining here still frees the writer before the
  // fixture destroys the logger; after a successful drain it returns at once.
  const ScopeExit release([&] {
    (void)drain();
    close(pipe);
  });

  start();
  write(blocking, Warning);
  // A full pipe shows that the writer has taken the blocking line and is stuck. Only then are the
  // next three certain to queue together.
  ASSERT_TRUE(test::waitUntil([&] {
    int queued = 0;
    return ioctl(pipe, FIONREAD, &queued) == 0 && queued == capacity;
  }));
  write("normal 1");
  write("normal 2");
  write("urgent", Error, Priority::Urgent);
  ASSERT_TRUE(drain());
  log_.flush();
  const std::string content = contentOf(Info);
  EXPECT_TRUE(content.starts_with(blocking));
  EXPECT_EQ(content.substr(blocking.size()), "\nurgent\nnormal 1\nnormal 2\n");
}

TEST_F(Logger, SwitchesAndLastLines) {
  EXPECT_EQ(log_.getLastThousandLine(3), "");
  // A folder that does not exist comes first, and `start` then sets a usable one, which has to
  // work regardless.
  log_.setPath(dir_.file("missing"));
  start();
  log_.setLevelSwitch(Warning, /*ownFile=*/true, /*mainFile=*/false, false);
  log_.setLevelSwitch(Error, /*ownFile=*/false, /*mainFile=*/true, false);
  const std::string longLine(100000, 'x');
  write("first");
  write(longLine);
  write("warning", Warning);
  write("error", Error);

  EXPECT_EQ(log_.getLastThousandLine(1), "error\n");
  EXPECT_EQ(log_.getLastThousandLine(2), longLine + "\nerror\n");
  // The warning skips the main file, so that holds three lines; asking for four returns them all.
  EXPECT_EQ(log_.getLastThousandLine(4), contentOf(Info));
  EXPECT_EQ(contentOf(Warning), "warning\n");
  // The file exists, since reading it yields a value, but the switch keeps the error out of it.
  EXPECT_EQ(contentOf(Error), "");
}

// Every line reaches the files and the logger stops, though the console echo has nowhere to go.
TEST_F(Logger, AnUnreadStandardOutputHoldsNothingUp) {
  constexpr int kLines = 5000;
  const std::string padding(200, '.');
  std::string expected;
  {
    // Standard output stays unread until the logger has stopped, so a blocked echo would hang the
    // flush or the stop.
    const test::UnreadStandardOutput output;
    start();
    for (const LogLevel level : kLevels) log_.setLevelSwitch(level, true, true, /*console=*/true);
    for (int i = 0; i < kLines; ++i) {
      const std::string line = std::to_string(i) + padding;
      write(line, i % 2 ? Warning : Info);
      expected += line + "\n";
    }
    log_.flush();
    log_.stop();
  }
  // A plain comparison, since EXPECT_EQ would print about a megabyte of text on failure.
  EXPECT_TRUE(contentOf(Info) == expected);
}

}  // namespace
}  // namespace tlog
