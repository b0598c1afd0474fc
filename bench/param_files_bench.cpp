// The parameter reading of a start: the whole-body motion object built as
// the agent builds it (the model with its body files, then every walk,
// kick and stand-up key of the walk file), with the walk file at about the
// largest size taken (just under 1 MB, mostly comments). The file is read
// once for all its keys. Goal: under 100 ms on the reference machine
// (95 MB, read once per key, held an agent for 50 s before its first
// answer).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "motions/naomoveSuperClass.h"
#include "support/test_files.h"

namespace {

void BM_ReadParameterFilesOfAStart(benchmark::State& state)
{
    CopiedWorkDir dir;
    const std::filesystem::path walk = dir.path() / "walk_inputs/NAO-DE2014-0.txt";
    {
        std::ofstream out(walk, std::ios::app);
        const std::string comment = "# a comment of the kind a user might leave in a parameter file\n";
        for (size_t size = std::filesystem::file_size(walk); size + comment.size() < 1000 * 1000;
             size += comment.size())
            out << comment;
    }
    InWorkDir in_dir(dir.path());
    // The walking engine reports its parameters on standard error each time.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) state.SkipWithError("cannot silence stderr");
    for (auto _ : state) {
        NaoMoveSuperClass m(0.01, 1, 0, 0, "./");
        benchmark::DoNotOptimize(m.q_left_leg[0]);
    }
}
BENCHMARK(BM_ReadParameterFilesOfAStart)->Unit(benchmark::kMillisecond);

}  // namespace
