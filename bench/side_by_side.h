#pragma once

// A figure and its baselines timed inside one benchmark loop: every iteration runs each of them
// in turn, so that load on a shared machine falls on all of them alike and their ratio holds.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstddef>

namespace bench {

class SideBySide {
  public:
    // Runs `work` and adds its time to the total of `slot`; answers the seconds it took.
    template <class Work>
    double time(std::size_t slot, Work&& work) {
        const auto start = Clock::now();
        work();
        const auto took = Clock::now() - start;
        totals_.at(slot) += took;
        return std::chrono::duration<double>(took).count();
    }

    // The mean milliseconds of `slot` over the iterations run.
    double mean_ms(std::size_t slot, const benchmark::State& state) const {
        return std::chrono::duration<double, std::milli>(totals_.at(slot)).count() /
               static_cast<double>(state.iterations());
    }

  private:
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, 4> totals_{};
};

}  // namespace bench
