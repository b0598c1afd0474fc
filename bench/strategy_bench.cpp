// Cost of one formation place of the play strategy: the assist player's
// query (Strategy::interpolate, then formation_t::sort) for ball positions
// all over the field, for either side, with the shipped strategy.
//
// The runaway scripts: a query whose script runs out of its budget (an
// endless loop, an endless allocation, one block too large, slow library
// calls, which fail once their runs have been slow on average), which
// fails; the script is not run again until its file changes, so what such
// a script costs each think is a look at its file.
//
// The heavy scripts: sound scripts that make much garbage before the
// shipped one (3000 small tables per run): what a run costs, collections
// included.
//
// Run: scripts/bench.sh --benchmark_filter=FormationPlace, or
//   build/bench/bench_strategy_bench
// from any directory. The counters p50_us and p99_us are percentiles of
// single queries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "call_times.h"
#include "qorvexlib/Strategy.h"
#include "qorvexlib/temp_dir.h"
#include "support/test_files.h"

namespace {

using qorvexlib::formation_t;
using qorvexlib::Strategy;
using qorvexlib::vec2d;

const Strategy& play_strategy()
{
    static Strategy s = [] {
        Strategy t;
        if (!t.load(BREVANE_SOURCE_DIR "/strategies/marvessa/common.xml")) {
            std::fprintf(stderr, "cannot load strategies/marvessa/common.xml\n");
            std::exit(1);
        }
        return t;
    }();
    return s;
}

struct Query {
    vec2d ball;
    qorvexlib::Side side;
};

// Ball positions on a 1 m grid over the field and 1 m around it, for the
// team on either side.
const std::vector<Query>& queries()
{
    static const std::vector<Query> q = [] {
        std::vector<Query> v;
        for (int x = -16; x <= 16; ++x)
            for (int y = -11; y <= 11; ++y)
                for (qorvexlib::Side side : {qorvexlib::BLUE, qorvexlib::RED})
                    v.push_back({vec2d(x + 0.25, y - 0.25), side});
        return v;
    }();
    return q;
}

void fail(benchmark::State& state, const Query& q, const formation_t& f)
{
    std::fprintf(stderr, "no place for the ball (%.2f %.2f): %s\n", q.ball.x, q.ball.y,
                 f.lua().errMsg().c_str());
    state.SkipWithError("interpolate failed");
    std::exit(1);
}

// The query as the assist state makes it, into its formation object, over
// the ball positions in turn.
void placeQueries(benchmark::State& state, const Strategy& s)
{
    const std::vector<Query>& qs = queries();
    formation_t places;
    CallTimes times(state);
    size_t i = 0;
    for (auto _ : state) {
        const Query& q = qs[i++ % qs.size()];
        bool ok = false;
        times.time([&] {
            ok = s.interpolate(q.ball, q.side, places);
            places.sort();
        });
        if (!ok) fail(state, q, places);
        benchmark::DoNotOptimize(places.players.data());
    }
    times.report(state);
}

void BM_FormationPlace(benchmark::State& state) { placeQueries(state, play_strategy()); }
BENCHMARK(BM_FormationPlace)->Unit(benchmark::kMicrosecond);

// The same query into a new formation object each time, with its own Lua
// state, made and destroyed within the timed call.
void BM_FormationPlace_NewObject(benchmark::State& state)
{
    const Strategy& s = play_strategy();
    const std::vector<Query>& qs = queries();
    CallTimes times(state);
    size_t i = 0;
    for (auto _ : state) {
        const Query& q = qs[i++ % qs.size()];
        times.time([&] {
            formation_t places;
            if (!s.interpolate(q.ball, q.side, places)) fail(state, q, places);
            places.sort();
            benchmark::DoNotOptimize(places.players.data());
        });
    }
    times.report(state);
}
BENCHMARK(BM_FormationPlace_NewObject)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

struct Runaway {
    const char* name;
    const char* script;
};

const Runaway kRunaways[] = {
    {"endless_loop", "while true do end\n"},
    {"endless_growth", "local t = {} while true do t[#t+1] = string.rep('x', 1000) end\n"},
    {"doubling", "local s = 'x' while true do s = s .. s end\n"},
    {"huge_block", "local s = string.rep('x', 1e9)\n"},
    {"slow_calls", "local s = string.rep('x', 200000) for i = 1, 1200 do s:find('y', 1, true) end\n"},
};

void BM_RunawayScript(benchmark::State& state)
{
    const Runaway& r = kRunaways[state.range(0)];
    state.SetLabel(r.name);
    TempDir dir;
    dir.write("s.lua", r.script);
    Strategy s;
    if (!s.load(dir.write("s.xml", R"(<strategy><formation script="s.lua">
          <ball x="0" y="0"/><ballArea x="-100" y="-100" l="200" w="200"/>
          <players><player x="1" y="1"/></players></formation></strategy>)"))) {
        state.SkipWithError("cannot load the strategy");
        return;
    }
    formation_t places;
    // A slow script fails once its runs have been slow on average.
    for (int i = 0; i < 20 && s.interpolate(vec2d(1, 1), qorvexlib::BLUE, places); ++i) {
    }
    CallTimes times(state);
    for (auto _ : state) {
        bool ok = true;
        times.time([&] { ok = s.interpolate(vec2d(1, 1), qorvexlib::BLUE, places); });
        if (ok) {
            state.SkipWithError("the runaway script succeeded");
            return;
        }
    }
    times.report(state);
    std::fprintf(stderr, "%s: %s\n", r.name, places.lua().errMsg().c_str());
}
BENCHMARK(BM_RunawayScript)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

std::string source_file(const char* name)
{
    std::ifstream in(std::string(BREVANE_SOURCE_DIR "/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* const kHeavy[] = {
    "local t = {} for i = 1, 3000 do t[i] = {x = i, y = i} end\n",
};

// The shipped strategy with the heavy code before its script, queried as
// in BM_FormationPlace.
void BM_HeavyScript(benchmark::State& state)
{
    TempDir dir;
    dir.write("common.xml", source_file("strategies/marvessa/common.xml"));
    dir.write("play.lua", kHeavy[state.range(0)] + source_file("strategies/marvessa/play.lua"));
    Strategy s;
    s.m_scripts.settle_time = 0;
    if (!s.load(dir.file("common.xml"))) {
        state.SkipWithError("cannot load the strategy");
        return;
    }
    placeQueries(state, s);
    state.counters["compiles"] = s.m_scripts.compiles();
}
BENCHMARK(BM_HeavyScript)->DenseRange(0, 0)->Unit(benchmark::kMicrosecond);

}  // namespace
