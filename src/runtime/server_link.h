// Process-wide state of the match agent and its link to the soccer server:
// command line, TCP connection and the message framing (a 4-byte
// big-endian body length, then the S-expression text).
#ifndef BREVANE_RUNTIME_SERVER_LINK_H
#define BREVANE_RUNTIME_SERVER_LINK_H

#include <cstddef>
#include <string>

#include "runtime/game_progress.h"
#include "simclient/socket.h"

extern int gPort;              // 3100; no option of the match agent changes it
extern std::string gHost;      // --host=
extern int player_number;      // --num=
extern int team_size;          // --teamsize=
extern std::string team_name;  // --team=
extern volatile bool gLoop;    // cleared by SIGINT
extern rcss::net::TCPSocket gSocket;

// How the link stands after the last receive or send.
enum LinkStatus {
    LINK_OK = 0,
    LINK_CLOSED,  // the server closed or reset the connection (or a send failed)
    LINK_ERROR    // a receive failed, said in one line: the program exits with status 1
};
extern LinkStatus gLinkStatus;
// How the server's end came: the error of the failed send or of the
// receive that found the connection reset (0 after its end of stream).
extern int gLinkErrno;

// The longest message body taken; a server's message is a few KB, but every
// player in view carries its team's name, which the server takes up to
// 20000 characters long: several hundred KB.
const long kMaxMessageLength = 16L * 1024 * 1024;

// Milliseconds without a message from the server after which the agent says
// that it is waiting (once per wait), and after which it gives up (status
// 1). Tests shorten them (also through the environment variables
// BREVANE_TEST_NOTE_MS and BREVANE_TEST_WAIT_MS, read by agent_main).
extern int gServerNoteMs;  // 3000
extern int gServerWaitMs;  // 60000

void handler(int sig);
// The match agent's command line: --host=IP, --team=NAME, --num=N,
// --teamsize=N, --help (command_line.h). False, the fault said, when it is
// refused.
bool ReadOptions(int argc, char* argv[]);
// The same options among others that the caller reads itself (the trial
// tools): arguments that are none of them are left alone.
bool ReadOptionsAmong(int argc, char* argv[]);
// Whether the init message "(init (unum N)(teamname NAME))" can carry the
// team name, by the team scripts' rule: letters, digits, '_', '-' and '.',
// neither "." nor ".." nor beginning with "-", and at most kMaxTeamName
// characters. A refused name is reported on standard error.
bool check_team_name(const std::string& name);
// The server takes names of 20000 characters, but it puts the name into
// the view of every player that sees one of the team: up to 21 times in
// every message of theirs.
const std::size_t kMaxTeamName = 64;
// The player the command line asks for, checked before connecting: a
// uniform number the server places (check_player_number) and a team name
// the init message carries. False, each fault reported, when either fails.
bool check_player(int number, const std::string& team);
void PrintHelp();
bool Init();
void Done();
// Waits until gSocket is readable. False, said in one line and gLinkStatus
// LINK_ERROR, after gServerWaitMs without data or when select fails.
bool SelectInput();
// Sends one framed message; an empty one sends nothing. False when the
// link is lost (gLinkStatus is then LINK_CLOSED).
bool PutMessage(const std::string& msg);
// Receives one framed message of any length up to kMaxMessageLength, its
// text up to the first NUL byte. False at end of stream, on a receive error,
// a silent server or a longer message (see gLinkStatus).
bool GetMessage(std::string& msg);
// Tests: frees GetMessage's receive buffer, which grows to the longest
// message received; its size now.
void reset_receive_buffer();
std::size_t receive_buffer_size();
// The end of the link said in one line when the server closed it (see
// agent_main), and the exit status it gives.
int link_end_status();
void Run();

// The start order of an agent program: the RoboViz debug socket, the SIGINT
// handler, the command line (read_options, which sets player_number and
// team, the program's team name), the check of the player it asks for,
// the server link, the cycle loop (run), then the tear-down. The exit
// status: 1 when the debug endpoint cannot be resolved, an option or the
// player is refused, the server link cannot be made, a receive failed or
// the server went silent, or the server closed the link before the game
// was over; 2 without a debug socket; else 0 (the game over, or SIGINT).
int agent_main(int argc, char* argv[], bool (*read_options)(int, char*[]), void (*run)(),
               const std::string& team);

#endif
