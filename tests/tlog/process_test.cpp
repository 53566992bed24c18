// What the process's logger leaves behind when the process ends, well or badly.
#include <gmock/gmock.h>
#include <sys/mman.h>

#include <csignal>
#include <thread>

#include "common/clock.h"
#include "common/files.h"
#include "common/task/taskqueue.h"
#include "common/task/trace.h"
#include "support/tempdir.h"
#include "tlog/logfiles.h"

namespace tlog {
namespace {

using namespace lvrx;
using testing::ContainsRegex;
using testing::KilledBySignal;

// EXPECT_EXIT runs each lambda in a child process, which starts logging for itself. The parent
// then reads what the child left in the folder.
class ProcessLogDeathTest : public testing::Test {
 protected:
  // The terminal type decides whether the console echo is coloured, and standard output goes to a
  // file so that the parent can compare it. Both are set up before the path starts the logging.
  void startLogging(const char* terminal = "dumb") {
    std::signal(SIGSEGV, SIG_DFL);  // A sanitizer's handler would exit with a code instead.
    setenv("TERM", terminal, /*overwrite=*/true);
    ASSERT_TRUE(std::freopen(dir_.file("console").c_str(), "w", stdout));
    setLogPath(dir_.path());
  }
  std::string contentOf(LogLevel level) {
    return readFile(logFileName(dir_.path(), nowSeconds(), level)).value();
  }

  const test::TempDir dir_;
};

// Kept out of line so that its name shows up in the reported stack. The page allows no access, so
// the write raises SIGSEGV.
[[gnu::noinline]] void writeToForbiddenPage() {
  *static_cast<volatile char*>(mmap(nullptr, 1, PROT_NONE, MAP_PRIVATE | MAP_ANON, -1, 0)) = 1;
}

// The first call gets an empty string, whose first byte is zero, and each frame copies that byte,
// so the recursion has no end. Handing the frame to the next call keeps it in use, and volatile
// keeps its reads and writes.
[[gnu::noinline]] void overflowStack(const volatile char* outer) {
  const volatile char frame[4096] = {*outer};
  if (frame[0] == 0) overflowStack(frame);
}

TEST_F(ProcessLogDeathTest, ExitWritesTheQueuedLinesInTheirShape) {
  const auto logAndExit = [&] {
    startLogging("xterm");
    // Nothing flushes these lines; the exit itself has to bring them to the file.
    LOG_INFO << "answer " << 42;
    LOG_WARNING << "careful";
    std::exit(0);
  };
  EXPECT_EXIT(logAndExit(), testing::ExitedWithCode(0), "");

  const std::string head = R"(\[[0-9]+,[0-9]+] [0-9]{4}(-[0-9]{2}){2} [0-9:]{8} \[[0-9]+]  )";
  const std::string info = head + "INFO answer 42\n";
  // A warning names its source file, function and line, which an info line does not.
  const std::string warning = head + "process_test.cpp:operator\\(\\):[0-9]+ WARNING careful\n";
  EXPECT_THAT(contentOf(LogLevel::Info), testing::MatchesRegex(info + warning));
  EXPECT_THAT(dir_.read("console"), testing::MatchesRegex("\33\\[36m" + info + "\33\\[0m\33\\[33m" +
                                                          warning + "\33\\[0m"));
}

TEST_F(ProcessLogDeathTest, TraceListsOnlyRunningTasks) {
  const auto traceAndExit = [&] {
    startLogging();
    // This task ends by throwing, and must leave the list of running tasks all the same.
    runGuarded("owner", trace_task([] { throw std::runtime_error("oops"); }, "a.cpp", "gone", 1));
    // The trace is taken from inside a task, so that task is listed as executing. Its name is the
    // byte E4, negative as a signed char, and the address is its sign-extended form,
    // FFFFFFFFFFFFFFE4.
    trace_task([] { TTrace::getInstance().trace(); }, "b.cpp", "\xE4", 7)();
    std::exit(0);
  };
  EXPECT_EXIT(traceAndExit(), testing::ExitedWithCode(0), "");

  const std::string log = contentOf(LogLevel::Info);
  EXPECT_THAT(log, ContainsRegex("ERROR owner task failed: oops\n.*addr:\tFFFFFFFFFFFFFFE4\n.*"
                                 "status: executing uuid: .{36} file: b.cpp:7-->::"));
  EXPECT_THAT(log, Not(ContainsRegex("gone")));
}

TEST_F(ProcessLogDeathTest, AFaultLeavesItsStackAndStillKills) {
  const auto crash = [&] {
    startLogging();
    // The fault happens outside the main thread, so the crash report has to work on other threads
    // too.
    std::thread(writeToForbiddenPage).join();
  };
  EXPECT_EXIT(crash(), KilledBySignal(SIGSEGV), "");

  const std::string fatal = contentOf(LogLevel::Fatal);
  EXPECT_THAT(fatal, ContainsRegex("crashlog.cpp:ApplicationCrashHandler:[0-9]+ FATAL "
                                   "\\*{39}crash callstack Start\\*{39}\n.*"
                                   "writeToForbiddenPage[^\n]*\\(\\) : \\[common_test] \\(File: .*"
                                   "crash callstack End.*current mem usage:[1-9][0-9]*M,"));
  EXPECT_THAT(fatal, Not(ContainsRegex("onFault")));
  // Nothing else was logged, so the main file and the uncoloured console hold exactly the crash
  // report.
  EXPECT_EQ(contentOf(LogLevel::Info), fatal);
  EXPECT_EQ(dir_.read("console"), fatal);
}

TEST_F(ProcessLogDeathTest, AStackOverflowInATaskIsReported) {
  const auto crash = [&] {
    startLogging();
    TaskQueue queue(1, "");
    // An exhausted stack has no room for a signal handler, so a report can appear only if the
    // queue's thread has an alternate stack.
    queue.addTask([] { overflowStack(""); });
    // Keeps the main thread here until the signal ends the process.
    pause();
  };
  EXPECT_EXIT(crash(), KilledBySignal(SIGSEGV), "");
  EXPECT_THAT(contentOf(LogLevel::Fatal), ContainsRegex("overflowStack.*crash callstack End"));
}

TEST_F(ProcessLogDeathTest, ASentSignalIsNotSwallowed) {
  const auto crash = [&] {
    startLogging();
    // No faulty instruction runs again after a raised signal, so a handler that merely returned
    // would let the process live on.
    std::raise(SIGSEGV);
  };
  EXPECT_EXIT(crash(), KilledBySignal(SIGSEGV), "");
}

}  // namespace
}  // namespace tlog
