/*
 * Checks how numeric settings are read from text and from environment variables. The parser is
 * tried on its own first, then through a setting that falls back to its default and reports what
 * it refused to a sink.
 */
#include "common/settings.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace lvrx::settings {
namespace {

TEST(NumberSettings, AreReadWholeWithTheirUnitsWithinTheirRange) {
  // This is 2^32, so "4G" lies on the bound and "4294967297" is one above it. A suffix multiplies
  // by 1024 steps and goes with bytes only, which is why "20K" fails for seconds.
  constexpr int64_t kMost = 4 * kGiB;
  struct Row {
    const char* text;
    Unit unit;
    std::optional<int64_t> read;
  };
  const Row rows[] = {
      {"4194304", Unit::Bytes, 4 * kMiB},
      {"4M", Unit::Bytes, 4 * kMiB},
      {"16k", Unit::Bytes, 16 * kKiB},
      {"4G", Unit::Bytes, kMost},
      {"5G", Unit::Bytes, std::nullopt},
      {"4294967297", Unit::Bytes, std::nullopt},
      {"8589934592K", Unit::Bytes, std::nullopt},
      {"99999999999999999999", Unit::Bytes, std::nullopt},
      {"1e6", Unit::Bytes, std::nullopt},
      {"0x100000", Unit::Bytes, std::nullopt},
      {"-1", Unit::Bytes, std::nullopt},
      {"+1", Unit::Bytes, std::nullopt},
      {" 1", Unit::Bytes, std::nullopt},
      {"1 ", Unit::Bytes, std::nullopt},
      {"1KB", Unit::Bytes, std::nullopt},
      {"K", Unit::Bytes, std::nullopt},
      {"0", Unit::Bytes, std::nullopt},
      {"20", Unit::Seconds, 20},
      {"20K", Unit::Seconds, std::nullopt},
      {"20s", Unit::Seconds, std::nullopt},
  };
  for (const auto& [text, unit, read] : rows) {
    EXPECT_EQ(parseNumber(text, unit, 1, kMost), read) << text;
  }
}

TEST(NumberSettings, RefuseAValueOnceForTheDefaultAndHoldTheWarningForTheSink) {
  constexpr NumberSetting kSize{"LVRX_TEST_SIZE", 7, 1, 100, Unit::Bytes};
  std::vector<std::string> told;
  setenv(kSize.variable, "1e2", 1);
  EXPECT_EQ(kSize.value(), 7);
  // Reading the same bad text again gives the default but no second warning.
  EXPECT_EQ(kSize.value(), 7);
  // The sink comes after the first refusal and still receives it, so the warning was held until
  // now.
  setWarningSink([&](const std::string& text) { told.push_back(text); });
  setenv(kSize.variable, "99", 1);
  EXPECT_EQ(kSize.value(), 99);
  setenv(kSize.variable, "0x10", 1);
  EXPECT_EQ(kSize.value(), 7);
  // The sink refers to the local list and has to be taken out before that goes.
  setWarningSink({});
  unsetenv(kSize.variable);
  EXPECT_EQ(kSize.value(), 7);
  EXPECT_THAT(told, testing::ElementsAre(testing::HasSubstr("LVRX_TEST_SIZE=\"1e2\""),
                                         testing::HasSubstr("LVRX_TEST_SIZE=\"0x10\"")));
}

}  // namespace
}  // namespace lvrx::settings
