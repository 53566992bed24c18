#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lvrx::bench {

// A benchmark whose work fails has no figure.
inline void require(bool done) {
  if (!done) std::abort();
}

// Microseconds that one call of `work` takes: the median over `rounds` rounds of `calls` calls.
template <typename Work>
double microsecondsPerCall(int rounds, int calls, Work&& work) {
  std::vector<double> samples;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call) work();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    samples.push_back(took.count() / calls);
  }
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

// Prints figures and remembers whether one missed its limit.
class Report {
 public:
  void add(const char* name, const char* unit, double value, double floor, double limit) {
    const double ratio = value / floor;
    std::printf(R"({"name":"%s","unit":"%s","value":%.3f,"floor":%.3f,"ratio":%.3f,"limit":%g})"
                "\n",
                name, unit, value, floor, ratio, limit);
    std::fflush(stdout);
    if (!(ratio <= limit)) missed_ = true;
  }

  int exitCode() const { return missed_ ? 1 : 0; }

 private:
  bool missed_ = false;
};

// Takes turns between the two, so that a change in the machine's load meets both alike.
void compare(Report& report, const char* name, double limit, auto work, auto floorWork) {
  constexpr int kTurns = 15;
  constexpr int kCallsPerTurn = 20;
  std::vector<double> values;
  std::vector<double> floors;
  for (int turn = 0; turn < kTurns; ++turn) {
    values.push_back(microsecondsPerCall(kCallsPerTurn, 1, work));
    floors.push_back(microsecondsPerCall(kCallsPerTurn, 1, floorWork));
  }
  std::ranges::sort(values);
  std::ranges::sort(floors);
  report.add(name, "us", values[kTurns / 2], floors[kTurns / 2], limit);
}

}  // namespace lvrx::bench
