#pragma once
// The engine's pseudo-random fractions, the same sequence on every platform for a seed: a
// 32-bit Mersenne Twister seeded through std::seed_seq, two draws making the 53 bits of each
// fraction (the sequence Qt's seeded generator gives, which the desktop's headless runs and
// their recorded transcripts were made with).

#include <cstdint>
#include <random>

namespace Core {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) { reseed(seed); }

    void reseed(std::uint32_t seed)
    {
        std::seed_seq sequence{seed};
        m_engine.seed(sequence);
    }

    // A fraction r with 0 <= r < 1.
    double nextDouble()
    {
        const std::uint64_t low = m_engine();
        const std::uint64_t high = m_engine();
        const std::uint64_t x = low | (high << 32);
        return double(x >> 11) * 0x1.0p-53;
    }

private:
    std::mt19937 m_engine;
};

} // namespace Core
