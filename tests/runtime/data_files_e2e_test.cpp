// The agent programs against the scripted server with damaged data files:
// each damage is said in one line naming the file, and every message is
// still answered; with the shipped files the commands are those recorded
// from the programs before the readers learnt to say so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/agent_process.h"
#include "support/child_process.h"
#include "support/scripted_server.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Before the kick-off, then play on: the player is placed, beams, stands
// and walks.
std::vector<std::string> game_messages()
{
    std::vector<std::string> all = read_data_lines("capture/before_kickoff.txt");
    const std::vector<std::string> play = read_data_lines("capture/play_on.txt");
    all.insert(all.end(), play.begin(), play.end());
    return all;
}

std::vector<std::string> lines_of_file(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::vector<std::string> lines_of_text(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// What a program answered to the game, and what it said.
struct GameRun {
    std::vector<std::string> answers;
    std::string err;
};

GameRun play_game(const std::string& program, const fs::path& dir)
{
    GameRun r;
    ScriptedServer server;
    EXPECT_TRUE(server.listen()) << server.error();
    ChildProcess agent;
    std::string scene;
    start_agent(agent, server, program, dir, {}, &scene);
    if (scene.empty()) return r;
    r.answers.push_back(scene);
    const std::vector<std::string> messages = game_messages();
    for (const std::string& m : messages) EXPECT_TRUE(server.send(m));
    server.finish_sending();
    const std::vector<std::string> got = server.receive_n(100000, 20000);
    r.answers.insert(r.answers.end(), got.begin(), got.end());
    expect_link_end(agent, kClosedInGame);
    r.err = agent.stderr_text();
    return r;
}

struct ProgramCase {
    const char* program;
    const char* recorded;  // under tests/data/shipped_commands/
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.program; }

class ShippedFiles : public ::testing::TestWithParam<ProgramCase> {};

// Byte for byte the commands, and word for word what was said, as the
// programs gave them with the shipped files before (recorded once).
TEST_P(ShippedFiles, GiveTheRecordedCommandsAndLines)
{
    const ProgramCase& c = GetParam();
    CopiedWorkDir dir;
    ASSERT_FALSE(dir.path().empty());
    const GameRun r = play_game(std::string(BREVANE_BINARY_DIR "/") + c.program, dir.path());
    const std::string recorded = std::string(BREVANE_SOURCE_DIR "/tests/data/shipped_commands/") + c.recorded;
    const std::vector<std::string> want = lines_of_file(recorded + ".txt");
    ASSERT_EQ(r.answers.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(r.answers[i], want[i]) << "answer " << i;
    EXPECT_EQ(lines_of_text(r.err), lines_of_file(recorded + ".err.txt"));
}

INSTANTIATE_TEST_SUITE_P(Programs, ShippedFiles,
                         ::testing::Values(ProgramCase{"brevane", "brevane"},
                                           ProgramCase{"brevane-b", "brevane"},
                                           ProgramCase{"brevane-run", "brevane-run"}));

std::string read_whole(const fs::path& p) { return read_text_file(p.string()); }

void write_whole(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;  // done in the working directory
    const char* said;                             // the beginning of the one line naming the file
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamages[] = {
    {"empty_leg_file", [](const fs::path& d) { write_whole(d / "rsg_inputs/naoleg_input_left.txt", ""); },
     "./rsg_inputs/naoleg_input_left.txt: keys missing"},
    {"cut_torso_file",
     [](const fs::path& d) {
         const fs::path f = d / "rsg_inputs/naobase_input.txt";
         write_whole(f, read_whole(f).substr(0, 300));
     },
     "./rsg_inputs/naobase_input.txt: keys missing"},
    {"shank_of_minus_1e30",
     [](const fs::path& d) {
         const fs::path f = d / "rsg_inputs/naoleg_input_left.txt";
         write_whole(f, read_whole(f) + "ShankRelThigh_Z -1e30\n");
     },
     "./rsg_inputs/naoleg_input_left.txt: ShankRelThigh_Z -1e+30 refused"},
    {"walk_file_of_2_MB",
     [](const fs::path& d) {
         const fs::path f = d / "walk_inputs/NAO-DE2014-0.txt";
         std::string comments;
         for (int i = 0; i < 30000; i++)
             comments += "# a comment line of seventy characters, appended to the file's end\n";
         write_whole(f, read_whole(f) + comments);
     },
     "./walk_inputs/NAO-DE2014-0.txt: "},
    {"stand_pose_folder_not_writable",
     [](const fs::path& d) {
         // A file where the folder should be: nothing can be written in it,
         // even by a superuser, whom file modes do not stop.
         fs::remove_all(d / "dataWalk");
         write_whole(d / "dataWalk", "");
     },
     "error, cannot open file... dataWalk/stand3.dat, dataWalk/stand3-0.dat ("},
};

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsSaidInOneLineAndEveryMessageIsAnswered)
{
    const DamageCase& c = GetParam();
    CopiedWorkDir shipped_dir, dir;
    ASSERT_FALSE(dir.path().empty());
    const GameRun shipped = play_game(BREVANE_BINARY_DIR "/brevane", shipped_dir.path());
    c.damage(dir.path());
    const GameRun r = play_game(BREVANE_BINARY_DIR "/brevane", dir.path());
    EXPECT_EQ(r.answers.size(), shipped.answers.size());
    const std::vector<std::string> lines = lines_of_text(r.err);
    const long said = std::count_if(lines.begin(), lines.end(),
                                    [&c](const std::string& l) { return l.rfind(c.said, 0) == 0; });
    EXPECT_EQ(said, 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFile, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<DamageCase>& i) {
                             return std::string(i.param.name);
                         });

// Started where there are no data files, the agent says what it lacks as it
// starts, and not again at every think: a refused walk request and the
// model's equation without solution were said at each (562 and 563 lines
// in this game).
TEST(MissingModel, IsNotSaidAtEveryThink)
{
    CopiedWorkDir dir(false);
    ASSERT_FALSE(dir.path().empty());
    const GameRun r = play_game(BREVANE_BINARY_DIR "/brevane", dir.path());
    const std::vector<std::string> lines = lines_of_text(r.err);
    for (const char* said : {"walking disabled, request", "error, there is no solution"}) {
        const long n = std::count_if(lines.begin(), lines.end(), [said](const std::string& l) {
            return l.find(said) != std::string::npos;
        });
        EXPECT_LE(n, 1) << said;
    }
}

}  // namespace
