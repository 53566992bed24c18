#include "platform/console.h"

#include <gmock/gmock.h>
#include <poll.h>
#include <unistd.h>

#include <latch>
#include <thread>

#include "support/standardoutput.h"
#include "support/tempdir.h"

namespace lvrx::platform {
namespace {

using test::UnreadStandardOutput;
using Kind = UnreadStandardOutput::Kind;

// More than any pipe or socket buffer takes, in pieces that are not a multiple of PIPE_BUF.
std::string numberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + " of the console test\n";
  return text;
}

const std::string kFlood = numberedLines(40'000);

class UnreadConsole : public testing::TestWithParam<Kind> {};

// Ends at all only when the writes do not block; then what arrived is in order, and a reader that
// comes back gets the next write whole.
TEST_P(UnreadConsole, DropsWhatFindsNoRoomAndRecovers) {
  std::string arrived;
  std::string afterDrain;
  {
    const UnreadStandardOutput output(GetParam());
    writeStandardOutput(kFlood);
    writeStandardOutput(kFlood);
    writeStandardOutputFromSignal(kFlood);
    arrived = output.drain();
    writeStandardOutput("back\n");
    afterDrain = output.drain();
  }
  EXPECT_THAT(arrived, testing::Not(testing::IsEmpty()));
  EXPECT_LT(arrived.size(), kFlood.size());
  EXPECT_EQ(arrived, kFlood.substr(0, arrived.size()));
  EXPECT_EQ(afterDrain, "back\n");
}

std::string nameOf(const testing::TestParamInfo<Kind>& info) {
  constexpr const char* kNames[] = {"Pipe", "NonBlockingPipe", "Socket"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadConsole,
                         testing::Values(Kind::Pipe, Kind::NonBlockingPipe, Kind::Socket), nameOf);

TEST(Console, AReaderThatKeepsReadingGetsEveryByte) {
  std::string arrived;
  {
    const UnreadStandardOutput output;
    // The writes wait only kConsoleWait for room, so they start once the reader is in its loop.
    std::latch reading(1);
    std::jthread reader([&] {
      reading.count_down();
      while (arrived.size() < 2 * kFlood.size()) {
        pollfd readable{.fd = output.readEnd(), .events = POLLIN};
        poll(&readable, 1, -1);
        arrived += output.drain();
      }
    });
    reading.wait();
    writeStandardOutput(kFlood);
    writeStandardOutput(kFlood);
  }
  EXPECT_TRUE(arrived == kFlood + kFlood);
}

TEST(Console, APipeWithoutReaderNeitherBlocksNorKills) {
  UnreadStandardOutput output;
  output.closeReadEnd();
  writeStandardOutput(kFlood);
  writeStandardOutputFromSignal("the end\n");
}

TEST(Console, AFileGetsEveryByte) {
  const test::TempDir dir;
  const std::string path = dir.file("console");
  const int saved = dup(STDOUT_FILENO);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  dup2(file, STDOUT_FILENO);
  writeStandardOutput(kFlood);
  writeStandardOutputFromSignal("the end\n");
  dup2(saved, STDOUT_FILENO);
  close(file);
  close(saved);
  EXPECT_TRUE(dir.read("console") == kFlood + "the end\n");
}

}  // namespace
}  // namespace lvrx::platform
