#pragma once
// What every benchmark shares: figures taken as the best of rounds measured in turn with
// their floors, and the lines that print each figure beside its floor and budget. A figure
// that misses its budget also prints a line that begins "MISS ", which scripts/run-bench
// collects from every benchmark; the benchmark then fails at its end, after every figure.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

namespace BenchFigures {

// Rounds of a figure and its floor: this machine is shared and its cores do not all run at
// one speed, so one round says little; the best of each side says what the code costs.
inline constexpr int Rounds = 7;

inline double medianMs(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}
inline double medianMs(std::vector<long long> ns) // nanoseconds
{
    std::sort(ns.begin(), ns.end());
    return ns.empty() ? 0 : double(ns[ns.size() / 2]) / 1e6;
}

// The best (least) of a side's rounds, for a benchmark that takes its sides in turn itself.
inline double bestMs(const std::vector<double>& ms)
{
    return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end());
}
inline double bestMs(const std::vector<long long>& ns) // nanoseconds
{
    return ns.empty() ? 0 : double(*std::min_element(ns.begin(), ns.end())) / 1e6;
}

// Each side measured once a round, the sides in turn, so that a busy moment weighs on all of
// them alike; each side's best (least) kept. A side that gives a negative figure has failed:
// every best is then -1.
inline std::vector<double> bestOfRounds(int rounds, std::initializer_list<std::function<double()>> sides)
{
    std::vector<double> best(sides.size(), std::numeric_limits<double>::infinity());
    for (int round = 0; round < rounds; ++round) {
        std::size_t i = 0;
        for (const auto& side : sides) {
            const double ms = side();
            if (ms < 0)
                return std::vector<double>(sides.size(), -1);
            best[i] = std::min(best[i], ms);
            ++i;
        }
    }
    return best;
}

struct Pair {
    double figure = 0, floor = 0;
};

// A figure and its floor, each the best of `rounds` taken in turn.
inline Pair bestOfRounds(int rounds, const std::function<double()>& figure, const std::function<double()>& floor)
{
    const std::vector<double> best = bestOfRounds(rounds, {figure, floor});
    return {best[0], best[1]};
}

// A figure and its floor measured as whole processes (the start-up), whose times move with the
// machine's state both ways: on a shared machine a process now and then starts in two thirds
// of its usual time, so the least of each side may pair a lucky floor with a usual figure.
// Each round measures both sides back to back (their order alternating), the ratio is the
// median of the rounds' ratios, and the figure and floor shown are each side's median.
struct Paired {
    double figure = 0, floor = 0, ratio = 0;
};

inline Paired medianOfPairedRounds(int rounds, const std::function<double()>& figure,
                                   const std::function<double()>& floor)
{
    std::vector<double> figures, floors, ratios;
    for (int round = 0; round < rounds; ++round) {
        double f, g;
        if (round % 2 == 0) {
            f = figure();
            g = floor();
        } else {
            g = floor();
            f = figure();
        }
        if (f < 0 || g <= 0)
            return {-1, -1, -1};
        figures.push_back(f);
        floors.push_back(g);
        ratios.push_back(f / g);
    }
    return {medianMs(figures), medianMs(floors), medianMs(ratios)};
}

// The line that names a miss, for scripts/run-bench.
inline void printMiss(const char* name, double value, double budget, const char* what)
{
    std::printf("MISS %s %s=%.3f budget=%.3f\n", name, what, value, budget);
}

// The same for a miss said in words.
inline void printMiss(const char* name, const char* why)
{
    std::printf("MISS %s %s\n", name, why);
}

// One figure beside its floor and their ratio, taken by the caller: prints the line and says
// whether the ratio is within budget.
inline bool reportRatio(const char* name, double ms, double floorMs, double ratio, double budget,
                        const char* extra = "")
{
    const bool ok = floorMs > 0 && ratio > 0 && ratio <= budget;
    std::printf("%s_ms=%.3f floor_ms=%.3f ratio=%.2f budget=%.2f%s%s\n", name, ms, floorMs, ratio, budget, extra,
                ok ? "" : "  MISSED");
    if (!ok)
        printMiss(name, ratio, budget, "ratio");
    std::fflush(stdout);
    return ok;
}

// One figure beside its floor: prints the line and says whether the ratio is within budget.
inline bool report(const char* name, double ms, double floorMs, double budget, const char* extra = "")
{
    return reportRatio(name, ms, floorMs, floorMs > 0 ? ms / floorMs : 0, budget, extra);
}

// The growth exponent of a time between two sizes: 1 is linear, 2 quadratic.
inline bool reportGrowth(const char* name, double ms1, double msN, double size1, double sizeN, double budget)
{
    const double exponent = std::log(msN / ms1) / std::log(sizeN / size1);
    const bool ok = exponent <= budget;
    std::printf("%s_growth ms_1x=%.3f ms_%.0fx=%.3f size_ratio=%.2f exponent=%.3f budget=%.2f%s\n", name, ms1,
                std::round(sizeN / size1), msN, sizeN / size1, exponent, budget, ok ? "" : "  MISSED");
    if (!ok)
        printMiss(name, exponent, budget, "exponent");
    std::fflush(stdout);
    return ok;
}

// A figure against a bound of its own (a time, a size): within it at most `budget`, or at
// least `budget` when `atLeast`. Only the miss line is printed here; the benchmark prints
// the figure in its own words.
inline bool judge(const char* name, double value, double budget, const char* what, bool atLeast = false)
{
    const bool ok = atLeast ? value >= budget : value <= budget;
    if (!ok)
        printMiss(name, value, budget, what);
    std::fflush(stdout);
    return ok;
}

} // namespace BenchFigures
