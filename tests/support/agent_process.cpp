/*
 * Helpers for end-to-end tests that run an agent program as a child process and check how it ends.
 * start_agent launches it against the scripted server from a chosen working directory, accepts its
 * connection and reads its first message. expect_link_end then waits for the exit and matches the
 * status and the tail of standard error. expect_usage_exit runs the program without a server and
 * compares its standard output with the usage text.
 */
#include "support/agent_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

const char* const kAgentUsage =
    "\nusage: brevane [options]\n"
    "\noptions:\n"
    " --help      prints this message.\n"
    " --host=IP   IP of the server.\n"
    "\n";

const LinkEnd kClosedBeforePlaced = {
    1, "connection closed by the server before it placed the player; exit status 1\n"};
const LinkEnd kClosedInGame = {1, "connection closed by the server; exit status 1\n"};
const LinkEnd kClosedAfterGame = {0, "connection closed by the server after the game's end; exit status 0\n"};

void expect_link_end(ChildProcess& agent, const LinkEnd& end, int timeout_ms)
{
    ASSERT_TRUE(agent.wait(timeout_ms)) << agent.stderr_text();
    ASSERT_TRUE(agent.exited()) << "signal " << agent.term_signal();
    EXPECT_EQ(agent.exit_status(), end.status) << agent.stderr_text();
    const std::string err = agent.stderr_text();
    const std::string line = end.line;
    // A suffix match: earlier standard error lines are ignored, and the size test keeps compare
    // from starting before the text's beginning when err is shorter than line.
    EXPECT_TRUE(err.size() >= line.size() && err.compare(err.size() - line.size(), line.size(), line) == 0)
        << "the last line is not '" << line << "' in:\n"
        << err;
}

void expect_usage_exit(const std::string& program, const std::vector<std::string>& args)
{
    ChildProcess p;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(p.start(argv));
    ASSERT_TRUE(p.wait(5000));
    ASSERT_TRUE(p.exited());
    EXPECT_EQ(p.exit_status(), 0);
    EXPECT_EQ(p.stdout_text(), kAgentUsage);
}

void start_agent(ChildProcess& agent, ScriptedServer& server, const std::string& program,
                 const std::filesystem::path& dir, const std::vector<std::string>& options,
                 std::string* first)
{
    std::vector<std::string> argv = {program, "--host=" + server.host()};
    argv.insert(argv.end(), options.begin(), options.end());
    // The program writes its stand-pose file relative to its working directory.
    const std::filesystem::path back = std::filesystem::current_path();
    // The working directory belongs to the whole test process, so it is restored right after
    // start, before any ASSERT can return and leave the test in dir.
    std::filesystem::current_path(dir);
    const bool started = agent.start(argv);
    std::filesystem::current_path(back);
    ASSERT_TRUE(started);
    ASSERT_TRUE(server.accept(5000)) << server.error() << agent.stderr_text();
    std::string s;
    ASSERT_TRUE(server.receive(s, 5000)) << server.error();
    // first may be null when the caller needs no message; the message is received all the same.
    if (first) *first = s;
}
