// A data file that is a folder or a named pipe is reported as a missing one
// is, by the same line, and the same fallback applies; the player never
// waits for a pipe's writer. Each case builds the agent as the program
// does (construction and Init) in a working directory of its own, with one
// file replaced, and compares what it said and what it took with the same
// directory where the file is missing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "kinematics/naobase_param.h"
#include "motioninterface/naomove.h"
#include "qorvexlib/Strategy.h"
#include "support/process_state.h"
#include "support/test_files.h"
#include "walk/walk.h"

namespace {

namespace fs = std::filesystem;

// What the agent said while it was built, and what it took.
struct Start {
    std::string err;
    double zc = 0;
    double height_lift = 0;
    size_t play_formations = 0;
    size_t beam_formations = 0;
    int stand_lines = 0;
};

// The agent of player 1 built in dir, with `file` (relative to it; none
// when empty) replaced by the stand-in.
Start start_with(const fs::path& dir, const std::string& file, StandIn in)
{
    if (!file.empty()) {
        EXPECT_TRUE(put_stand_in(dir / file, in)) << file;
    }
    InWorkDir cd(dir);
    reset_agent_process_state();
    NaoBase::reset();  // class-wide: as at the program's start
    Start s;
    HangGuard guard;
    testing::internal::CaptureStderr();
    {
        std::optional<NaoBehavior> agent;
        agent.emplace(1, 11, "brevane");
        agent->Init();
        s.zc = agent->move->walk_engine->zC;
        s.height_lift = agent->move->walk_engine->height_lift;
        s.play_formations = agent->play_on_strategy.formations().size();
        s.beam_formations = agent->beam_strategy.formations().size();
        s.stand_lines = agent->move->stand_pose.nlines;
    }
    s.err = testing::internal::GetCapturedStderr();
    return s;
}

struct DataFileCase {
    const char* file;
    const char* line;  // said when the file is missing
};

void PrintTo(const DataFileCase& c, std::ostream* os) { *os << c.file; }

const DataFileCase kFiles[] = {
    {"rsg_inputs/naobase_input.txt", "NaoBase::init fopen ./rsg_inputs/naobase_input.txt FAILED\n"},
    {"rsg_inputs/naoleg_input_left.txt", "NaoLeg::init fopen ./rsg_inputs/naoleg_input_left.txt FAILED\n"},
    {"rsg_inputs/naoleg_input_right.txt", "NaoLeg::init fopen ./rsg_inputs/naoleg_input_right.txt FAILED\n"},
    {"rsg_inputs/naoarm_input_left.txt", "NaoArm::init fopen ./rsg_inputs/naoarm_input_left.txt FAILED\n"},
    {"rsg_inputs/naoarm_input_right.txt", "NaoArm::init fopen ./rsg_inputs/naoarm_input_right.txt FAILED\n"},
    {"rsg_inputs/naoneck_input.txt", "NaoNeck::init fopen ./rsg_inputs/naoneck_input.txt FAILED\n"},
    {"walk_inputs/NAO-DE2014-0.txt", "NaoWalkParam::init fopen ./walk_inputs/NAO-DE2014-0.txt FAILED\n"},
    {"strategies/marvessa/common.xml", "play_on_strategy.load strategies/marvessa/common.xml FAILED\n"},
    {"strategies/marvessa/beam.xml", "beam_strategy.load strategies/marvessa/beam.xml FAILED\n"},
};

class DataFile : public ::testing::TestWithParam<DataFileCase> {};

TEST_P(DataFile, AFolderOrAPipeIsTakenForAMissingFile)
{
    const DataFileCase& c = GetParam();
    CopiedWorkDir dir;
    ASSERT_FALSE(dir.path().empty());
    const Start missing = start_with(dir.path(), c.file, StandIn::missing);
    ASSERT_NE(missing.err.find(c.line), std::string::npos) << missing.err;
    for (StandIn in : {StandIn::folder, StandIn::fifo}) {
        const Start s = start_with(dir.path(), c.file, in);
        // Word for word what the missing file gave (every value printed
        // while starting, the pendulum height among them, is the same).
        EXPECT_EQ(s.err, missing.err) << stand_in_name(in);
        EXPECT_EQ(s.zc, missing.zc) << stand_in_name(in);
        EXPECT_EQ(s.height_lift, missing.height_lift) << stand_in_name(in);
        EXPECT_EQ(s.play_formations, missing.play_formations) << stand_in_name(in);
        EXPECT_EQ(s.beam_formations, missing.beam_formations) << stand_in_name(in);
        EXPECT_EQ(s.stand_lines, missing.stand_lines) << stand_in_name(in);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, DataFile, ::testing::ValuesIn(kFiles));

// A folder in place of the torso's file changes the body model (the
// pendulum height among it) as the missing file does; the table above
// checks that it is said as the missing file is.
TEST(DataFileBody, AFolderForTheTorsoFileGivesTheBodyOfTheMissingFile)
{
    CopiedWorkDir dir;
    ASSERT_FALSE(dir.path().empty());
    const Start shipped = start_with(dir.path(), "", StandIn::missing);
    const Start missing = start_with(dir.path(), "rsg_inputs/naobase_input.txt", StandIn::missing);
    const Start folder = start_with(dir.path(), "rsg_inputs/naobase_input.txt", StandIn::folder);
    EXPECT_NE(missing.zc, shipped.zc);
    EXPECT_EQ(folder.zc, missing.zc);
}

// The stand pose is written at every start and read back. A pipe in its
// place is replaced by the file, as a missing one is created; a folder
// cannot be replaced: the writer says so and the reader says what it says
// of a missing file. Neither waits.
TEST(DataFileStandPose, APipeIsReplacedAndAFolderIsReportedAsMissing)
{
    CopiedWorkDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string own = walk::stand_pose_file(0);
    for (const std::string& file : {std::string("dataWalk/stand3.dat"), own}) {
        const Start missing = start_with(dir.path(), file, StandIn::missing);
        EXPECT_EQ(missing.stand_lines, 1) << file;
        const Start fifo = start_with(dir.path(), file, StandIn::fifo);
        EXPECT_EQ(fifo.err, missing.err) << file;
        EXPECT_EQ(fifo.stand_lines, 1) << file;
        EXPECT_TRUE(fs::is_regular_file(dir.path() / file)) << file;
    }
    const Start folder = start_with(dir.path(), own, StandIn::folder);
    EXPECT_NE(folder.err.find("error, cannot open file... " + own + " (Is a directory): "), std::string::npos)
        << folder.err;
    EXPECT_NE(folder.err.find("(log fopen " + own + " error)\n"), std::string::npos) << folder.err;
    EXPECT_EQ(folder.stand_lines, 0);
}

}  // namespace
