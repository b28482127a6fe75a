// permutation with 10 characters writes 3 628 800 fields of 11 characters. Its speed should be
// that of its output: the whole program (input through the pipe host, Permutiere, the console
// run time, the teletype conversion) against a minimal program that writes the same fields
// with std::next_permutation into one buffered stream. Both write to /dev/null. The closing
// line gives the ratio; the goal is at most 1.5.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "examples/permutation/permutation.h"
#include "host/terminal/terminal_host.h"

namespace {

constexpr size_t kFields = 3628800;

// One run of the program; the bytes it wrote, 0 when it failed.
size_t runProgram(int devNull) {
    size_t bytes = 0;
    auto sink = host::terminal::fdSink(devNull);
    auto r = host::terminal::runThroughPipe(permutation::kProgramm, "abcdefghij\n",
                                            [&](std::string_view s) {
                                                bytes += s.size();
                                                return sink(s);
                                            });
    return r.status == 0 ? bytes : 0;
}

// One run of the reference; the number of fields it wrote.
size_t runReference(std::ofstream& out) {
    std::string s = "abcdefghij";
    char field[11];
    size_t n = 0;
    do {
        field[0] = ' ';
        std::memcpy(field + 1, s.data(), 10);
        out.write(field, 11);
        ++n;
    } while (std::next_permutation(s.begin(), s.end()));
    out.flush();
    return n;
}

void WholeProgram(benchmark::State& state) {
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (auto _ : state)
        if (runProgram(devNull) < kFields * 11) state.SkipWithError("the program failed");
    ::close(devNull);
}

void Reference(benchmark::State& state) {
    std::ofstream out("/dev/null", std::ios::binary);
    for (auto _ : state)
        if (runReference(out) != kFields) state.SkipWithError("wrong count");
}

// The ratio from runs that take turns, the fastest of each: other load on the machine then
// hits both alike.
double interleavedRatio(int rounds, double& programMs, double& referenceMs) {
    using Clock = std::chrono::steady_clock;
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::ofstream out("/dev/null", std::ios::binary);
    double best[2] = {1e30, 1e30};
    for (int k = 0; k < rounds; ++k) {
        auto t0 = Clock::now();
        runProgram(devNull);
        auto t1 = Clock::now();
        runReference(out);
        auto t2 = Clock::now();
        best[0] = std::min(best[0], std::chrono::duration<double, std::milli>(t1 - t0).count());
        best[1] = std::min(best[1], std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    ::close(devNull);
    programMs = best[0];
    referenceMs = best[1];
    return best[0] / best[1];
}

BENCHMARK(WholeProgram)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Reference)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double programMs = 0, referenceMs = 0;
    double ratio = interleavedRatio(11, programMs, referenceMs);
    std::printf(
        "permutation of 10 characters: %.1f ms, reference %.1f ms (fastest of 11 runs "
        "taking turns), ratio %.2f (goal 1.5)\n",
        programMs, referenceMs, ratio);
#ifndef __OPTIMIZE__
    std::printf("note: built without optimisation; use a Release build for real numbers\n");
#endif
    benchmark::Shutdown();
    return 0;
}
