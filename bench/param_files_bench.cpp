// Reading the body and walk parameter files as a start does (the model
// with its body, then every walk, kick and stand-up key), with the walk
// file at the largest size taken (just under 1 MB, mostly comments): the
// file is read once for all its keys, so this stays near one pass over it.
// Goal: under 100 ms on the reference machine (95 MB read 21 times held an
// agent for 50 s).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kinematics/naoparam.h"

namespace {

namespace fs = std::filesystem;

const char* const kKeys[] = {"long_offset_MidAnkles_2_Torso_Init",
                             "xlength_step_max",
                             "ylength_step_max",
                             "height_lift",
                             "ratio_flexion",
                             "dist_between_feet_p_points",
                             "theta_step_max",
                             "eta_torso_incline",
                             "eta_torso_incline_lateral",
                             "angTorsoBack",
                             "angFootSoleBack",
                             "angTorsoStrike",
                             "angFootSoleStrike",
                             "angTorsoFront",
                             "angFootSoleFront",
                             "xToeStrike",
                             "zToeStrike",
                             "timeStandUpFrontArmsOut",
                             "timeStandUpFrontOverFeet"};

// A working directory with the shipped body files and a walk file of the
// shipped keys followed by comments up to just under 1 MB.
class LargeWalkFileDir {
public:
    LargeWalkFileDir()
    {
        std::string templ = (fs::temp_directory_path() / "brevane-bench-XXXXXX").string();
        if (mkdtemp(&templ[0]) == nullptr) return;
        m_dir = templ;
        fs::copy(fs::path(BREVANE_SOURCE_DIR) / "rsg_inputs", m_dir / "rsg_inputs");
        fs::create_directory(m_dir / "walk_inputs");
        const fs::path walk = m_dir / "walk_inputs/NAO-DE2014-0.txt";
        fs::copy_file(fs::path(BREVANE_SOURCE_DIR) / "walk_inputs/NAO-DE2014-0.txt", walk);
        std::ofstream out(walk, std::ios::app);
        const std::string comment = "# a comment of the kind a user might leave in a parameter file\n";
        for (size_t size = fs::file_size(walk); size + comment.size() < 1000 * 1000; size += comment.size())
            out << comment;
    }
    ~LargeWalkFileDir()
    {
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    const fs::path& path() const { return m_dir; }

private:
    fs::path m_dir;
};

void BM_ReadParameterFilesOfAStart(benchmark::State& state)
{
    LargeWalkFileDir dir;
    const fs::path back = fs::current_path();
    fs::current_path(dir.path());
    for (auto _ : state) {
        NaoParam p;
        p.init("./", 0, 0);
        for (const char* key : kKeys) {
            double v = 0;
            NaoWalkParam::set(0, 0, key, v, "./");
            benchmark::DoNotOptimize(v);
        }
        benchmark::DoNotOptimize(p);
    }
    fs::current_path(back);
}
BENCHMARK(BM_ReadParameterFilesOfAStart)->Unit(benchmark::kMillisecond);

}  // namespace
