#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace lvrx::bench {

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

}  // namespace lvrx::bench
