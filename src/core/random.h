// The one source of a run's random choices. Seeded, it makes the same choices
// again from the same seed, whatever the machine or the compiler: a failing
// run can be repeated exactly.
#pragma once

#include <cstdint>

namespace robotenv {

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // A number from `low` to `high`, both included; `low` is at most `high`.
    int between(int low, int high) {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
        return static_cast<int>(low + static_cast<std::int64_t>(next() % span));
    }

  private:
    // SplitMix64: small, fast, and the same everywhere, unlike the standard
    // library's distributions.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

} // namespace robotenv
