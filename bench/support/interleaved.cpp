/*
 * Gives Google Benchmark an argument list with random interleaving added as a default, runs the
 * registered benchmarks, and returns 1 before running them if a flag is not recognized.
 */
#include "interleaved.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

int RunInterleaved(int argc, char **argv)
{
    // Put first, so that a flag given on the command line wins.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave.data());
    // Mirrors the null that ends argv; count leaves it out.
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
