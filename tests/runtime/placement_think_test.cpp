// Whether the soccer server has placed the player, told once in the log (its
// standard error) by both agent objects: the match agent's (brevane,
// brevane-b) and the run-challenge agent's. The server tells the number and
// side once, in the game state of the first message after the placement; a
// player it never places gets messages all the same. The wait is counted
// on the server's clock, "(time (now t))".
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "perception/placement.h"
#include "runtime/run_challenge.h"
#include "skills/NaoBehavior.h"
#include "skills/NaoBehavior_run.h"
#include "support/process_state.h"
#include "support/test_files.h"

namespace {

const std::string kNotPlaced =
    "not placed by the server as player 2 of Probe after 3 s: the server places two teams of up to 11, "
    "each number once (a third team, or a number already taken)";

// A server message at server time now, with the placement's game state
// when side is "left" or "right".
std::string message(double now, const std::string& side = "")
{
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", now);
    return std::string("(time (now ") + t + "))(GS " + (side.empty() ? "" : "(unum 2) (team " + side + ") ") +
           "(t 0.00) (pm BeforeKickOff))(HJ (n hj1) (ax 0.00))";
}

// Messages every 20 ms of server time from `from` up to (not including) `to`.
std::vector<std::string> cycles(double from, double to)
{
    std::vector<std::string> r;
    for (int i = 0; from + 0.02 * i < to - 1e-9; ++i) r.push_back(message(from + 0.02 * i));
    return r;
}

struct MatchAgent {
    using type = NaoBehavior;
    static std::unique_ptr<type> make() { return std::unique_ptr<type>(new type(2, 0, "Probe")); }
};

struct RunAgent {
    using type = run::NaoBehavior;
    static std::unique_ptr<type> make()
    {
        run::NaoBehavior::reset_think_state();
        return std::unique_ptr<type>(new type(2, 0, 0, "Probe"));
    }
};

template <class Agent>
class Placement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.ok());
        in_scratch.reset(new InWorkDir(scratch.path()));
        reset_agent_process_state();
        testing::internal::CaptureStderr();
        agent = Agent::make();
        agent->Init();
        agent->Think(message(9.98));  // answered with the init message, not parsed
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        agent.reset();
        in_scratch.reset();
    }
    // Thinks on each message once per sub-step, as the cycle loop does; the
    // placement lines of the log.
    std::vector<std::string> think(const std::vector<std::string>& msgs)
    {
        testing::internal::CaptureStderr();
        for (const std::string& m : msgs)
            for (int s = 0; s < agent->sub_steps; ++s) agent->Think(m);
        std::istringstream log(testing::internal::GetCapturedStderr());
        std::vector<std::string> r;
        for (std::string line; std::getline(log, line);)
            if (line.find("placed by the server") != std::string::npos) r.push_back(line);
        return r;
    }
    std::vector<std::string> think(const std::string& msg) { return think(std::vector<std::string>{msg}); }

    ScratchWorkDir scratch;
    std::unique_ptr<InWorkDir> in_scratch;
    std::unique_ptr<typename Agent::type> agent;
};

using Agents = ::testing::Types<MatchAgent, RunAgent>;
TYPED_TEST_SUITE(Placement, Agents);

TYPED_TEST(Placement, ThePlacementIsToldOnceWithItsSide)
{
    EXPECT_TRUE(this->think(cycles(10.0, 10.1)).empty());
    EXPECT_EQ(this->agent->placement.state(), placement_t::WAITING);
    EXPECT_EQ(this->think(message(10.1, "left")),
              std::vector<std::string>{"placed by the server as player 2 of Probe (left)"});
    EXPECT_EQ(this->agent->placement.state(), placement_t::PLACED);
    // Later messages, however long, tell nothing more.
    EXPECT_TRUE(this->think(cycles(10.12, 20.0)).empty());
}

TYPED_TEST(Placement, TheRightSideIsTold)
{
    EXPECT_EQ(this->think(message(10.0, "right")),
              std::vector<std::string>{"placed by the server as player 2 of Probe (right)"});
}

TYPED_TEST(Placement, APlayerNeverPlacedIsToldOnceAfterTheWaitOfTheServersClock)
{
    // Just short of 3 s of server time after the first message looked at.
    EXPECT_TRUE(this->think(cycles(10.0, 13.0)).empty());
    EXPECT_EQ(this->agent->placement.state(), placement_t::WAITING);
    EXPECT_EQ(this->think(message(13.0)), std::vector<std::string>{kNotPlaced});
    EXPECT_EQ(this->agent->placement.state(), placement_t::NOT_PLACED);
    EXPECT_TRUE(this->think(cycles(13.02, 20.0)).empty());
    // Placed after all (a server slow to place it): that is told too.
    EXPECT_EQ(this->think(message(20.0, "left")),
              std::vector<std::string>{"placed by the server as player 2 of Probe (left)"});
}

TYPED_TEST(Placement, MessagesWithoutTheServersClockDoNotCount)
{
    std::vector<std::string> no_clock(400, "(GS (t 0.00) (pm BeforeKickOff))(HJ (n hj1) (ax 0.00))");
    EXPECT_TRUE(this->think(no_clock).empty());
    EXPECT_EQ(this->agent->placement.state(), placement_t::WAITING);
    // The wait starts with the first message that tells it.
    EXPECT_TRUE(this->think(cycles(50.0, 52.98)).empty());
    EXPECT_EQ(this->think(message(53.0)), std::vector<std::string>{kNotPlaced});
}

}  // namespace
