/*
 * Carries an agent program's link to the soccer server from start to exit. agent_main opens the
 * RoboViz debug socket, installs the SIGINT handler, and reads and checks the command line. Init
 * then binds and connects gSocket and clears the link state, the program's run loop exchanges
 * messages through PutMessage and GetMessage, and link_end_status turns the way the link ended
 * into the exit status. Each message is framed by a 4-byte network-order length, and SelectInput
 * bounds every wait for the server. gLinkStatus, gLinkErrno and gGameProgress are shared by the
 * send and receive paths and read at the end.
 */
#include "runtime/server_link.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "runtime/command_line.h"
#include "runtime/cycle_loop.h"
#include "rvdraw/robovizdraw.h"
#include "world/teamformation.h"

int gPort = 3100;
std::string gHost = "127.0.0.1";
int player_number = 2;
int team_size = 0;
std::string team_name = "Qorvex-SIM";
// Written from the signal handler, so it is volatile.
volatile bool gLoop = true;
rcss::net::TCPSocket gSocket;
LinkStatus gLinkStatus = LINK_OK;
int gLinkErrno = 0;
GameProgress gGameProgress;
// Defaults; read_test_waits may replace them before Init.
int gServerNoteMs = 3000;
int gServerWaitMs = 60000;

void handler(int sig)
{
    // Any other signal routed here changes nothing.
    if (sig == SIGINT) gLoop = false;
}

void PrintHelp()
{
    std::cout << "\nusage: brevane [options]" << std::endl;
    std::cout << "\noptions:" << std::endl;
    std::cout << " --help      prints this message." << std::endl;
    std::cout << " --host=IP   IP of the server." << std::endl;
    std::cout << "\n";
    std::cout.flush();
}

namespace {

// There is no --port row, so the match agent always connects to gPort's default of 3100.
const option_t kAgentOptions[] = {
    {"--host", "IP", OPTION_TEXT, &gHost, nullptr, nullptr},
    {"--team", "NAME", OPTION_TEXT, &team_name, nullptr, nullptr},
    {"--num", "N", OPTION_NUMBER, nullptr, &player_number, nullptr},
    {"--teamsize", "N", OPTION_NUMBER, nullptr, &team_size, nullptr},
};

const std::size_t kAgentOptionCount = sizeof(kAgentOptions) / sizeof(kAgentOptions[0]);

}  // namespace

bool ReadOptions(int argc, char* argv[])
{
    return read_command_line(argc, argv, {kAgentOptions, kAgentOptionCount, false});
}

bool ReadOptionsAmong(int argc, char* argv[])
{
    // The same table with others_allowed set: unknown arguments are left to the caller instead of
    // refused.
    return read_command_line(argc, argv, {kAgentOptions, kAgentOptionCount, true});
}

bool check_team_name(const std::string& name)
{
    // The empty name is refused in this first pass, so name[0] below always exists. ok stays false
    // once any character falls outside the allowed set.
    bool ok = !name.empty() && name != "." && name != "..";
    for (const char c : name)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.');
    if (!ok) {
        std::cerr << "bad team name '" << name << "': use letters, digits, '_', '-' and '.'" << std::endl;
        return false;
    }
    // The team scripts refuse it too: such a name reads as an option to
    // every command that is given it (kill.sh -h would print its usage).
    if (name[0] == '-') {
        std::cerr << "bad team name '" << name << "': it may not begin with '-', which reads as an option"
                  << std::endl;
        return false;
    }
    // Length is checked last. Example: a 70-character name of letters passes both earlier checks
    // and is refused here, since 70 > 64.
    if (name.size() > kMaxTeamName) {
        std::cerr << "bad team name of " << name.size() << " characters: at most " << kMaxTeamName
                  << std::endl;
        return false;
    }
    return true;
}

bool check_player(int number, const std::string& team)
{
    // Evaluated before the && so its fault is reported even when the team name is refused too;
    // both faults are said.
    const bool number_ok = check_player_number(number);
    return check_team_name(team) && number_ok;
}

bool Init()
{
    rcss::net::Addr local(0, 0);
    try {
        // A failed bind or connect closes the socket and returns false, so agent_main exits with
        // status 1 and no link is left half made.
        gSocket.bind(local);
    } catch (const rcss::net::BindErr& e) {
        std::cerr << "failed to bind socket with '" << e.what() << "'" << std::endl;
        gSocket.close();
        return false;
    }
    try {
        // Where an option sets gPort, OPTION_PORT has already held it to 1..65535, so the cast
        // keeps its value.
        rcss::net::Addr server(static_cast<rcss::net::Addr::PortType>(gPort), gHost);
        gSocket.connect(server);
    } catch (const rcss::net::ConnectErr& e) {
        std::cerr << "connection failed with: '" << e.what() << "'" << std::endl;
        gSocket.close();
        return false;
    }
    // A new link: nothing of an earlier one's end or game counts for it.
    gLinkStatus = LINK_OK;
    gLinkErrno = 0;
    gGameProgress = GameProgress();
    return true;
}

void Done() { gSocket.close(); }

namespace {

// A duration of milliseconds in seconds, as few digits as it needs.
std::string seconds_text(int ms)
{
    std::ostringstream s;
    // Example: 1500 gives "1.5" and 60000 gives "60".
    s << ms / 1000.0;
    return s.str();
}

}  // namespace

bool SelectInput()
{
    using clock = std::chrono::steady_clock;
    const int fd = gSocket.getFD();
    // One start time for the whole wait, so a select that times out or is interrupted resumes with
    // the time that is left instead of starting over.
    const clock::time_point start = clock::now();
    bool noted = false;
    for (;;) {
        const long waited = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
        if (waited >= gServerWaitMs) {
            std::cerr << "no message from the server for " << seconds_text(gServerWaitMs)
                      << " s; exit status 1" << std::endl;
            gLinkStatus = LINK_ERROR;
            return false;
        }
        if (!noted && waited >= gServerNoteMs) {
            // The team script waits a few seconds for each player and names
            // this cause by the line's start.
            std::cerr << "no message from the server for " << seconds_text(gServerNoteMs)
                      << " s (waiting up to " << seconds_text(gServerWaitMs) << " s)" << std::endl;
            noted = true;
        }
        // The deadline of this select: the note time until the note is written, then the wait
        // time. Example: with note 3000, wait 60000 and 1200 ms waited, until is 3000 and tv is 1
        // s 800000 us. When the note time is not below the wait time, no note is ever written.
        const long until = noted || gServerNoteMs >= gServerWaitMs ? gServerWaitMs : gServerNoteMs;
        timeval tv;
        tv.tv_sec = (until - waited) / 1000;
        tv.tv_usec = (until - waited) % 1000 * 1000;
        fd_set readfds;
        // select rewrites the set it is given, so the set is rebuilt on each pass.
        FD_ZERO(&readfds);
        FD_SET(fd, &readfds);
        const int rc = select(fd + 1, &readfds, nullptr, nullptr, &tv);
        if (rc > 0) return true;
        // A timeout goes round to write the note or give up, and an interrupted select waits
        // again.
        if (rc == 0 || errno == EINTR) continue;
        std::cerr << "waiting for the server's messages failed: " << std::strerror(errno) << "; exit status 1"
                  << std::endl;
        gLinkStatus = LINK_ERROR;
        return false;
    }
}

bool PutMessage(const std::string& msg)
{
    if (msg.empty()) return true;
    const uint32_t len = htonl(static_cast<uint32_t>(msg.size()));
    // Header and body go in one string, so a partial send resumes at any byte, header included.
    std::string framed(reinterpret_cast<const char*>(&len), 4);
    framed += msg;
    std::size_t sent = 0;
    while (sent < framed.size()) {
        // MSG_NOSIGNAL: a closed peer must not kill the process by SIGPIPE.
        long rc = gSocket.send(framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
        // Interrupted or would block: the same bytes are tried again.
        if (rc < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (rc <= 0) {
            // Said with the link's end (link_end_status).
            gLinkErrno = rc < 0 ? errno : EPIPE;
            gLinkStatus = LINK_CLOSED;
            return false;
        }
        sent += static_cast<std::size_t>(rc);
    }
    return true;
}

namespace {

// One receive into buf; false when the link ended (status set).
bool receive_some(char* buf, long want, long& got)
{
    // The caller passes only the room left, so got never passes the wanted total.
    long rc = gSocket.recv(buf, static_cast<std::size_t>(want));
    if (rc > 0) {
        got += rc;
        return true;
    }
    if (rc == 0) {
        // End of stream: the link is closed with gLinkErrno left at 0, so no error text follows
        // the closing line.
        gLinkStatus = LINK_CLOSED;
        return false;
    }
    // Nothing read yet: true with got unchanged, and the caller's loop selects again.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return true;
    // A server that goes away with answers of ours unread resets the
    // connection, also after the game's end: its close all the same.
    if (errno == ECONNRESET) {
        gLinkErrno = errno;
        gLinkStatus = LINK_CLOSED;
        return false;
    }
    std::cerr << "(GetMessage) recv failed: " << std::strerror(errno) << "; exit status 1" << std::endl;
    gLinkStatus = LINK_ERROR;
    return false;
}

// The body and its terminating NUL; it grows to the longest message.
std::vector<char>& receive_buffer()
{
    // Function-local static: one buffer for the process, made on first use; GetMessage only ever
    // grows it.
    static std::vector<char> buffer;
    return buffer;
}

}  // namespace

// Swapping with an empty vector releases the memory, which clear() would keep.
void reset_receive_buffer() { std::vector<char>().swap(receive_buffer()); }

std::size_t receive_buffer_size() { return receive_buffer().size(); }

// Two phases, the 4 header bytes and then length body bytes, each a loop of SelectInput and
// receive_some. A message split over many segments is joined, and each wait is bounded by
// gServerWaitMs.
bool GetMessage(std::string& msg)
{
    char header[4];
    long got = 0;
    while (got < 4) {
        if (!SelectInput()) return false;
        if (!receive_some(header + got, 4 - got, got)) return false;
    }

    uint32_t netlen;
    std::memcpy(&netlen, header, 4);
    // Unsigned: a length with the top bit set is one beyond the bound.
    const uint32_t length = ntohl(netlen);
    if (length > static_cast<uint32_t>(kMaxMessageLength)) {
        std::cerr << "message of " << length << " bytes from the server: more than the " << kMaxMessageLength
                  << " this agent takes; exit status 1" << std::endl;
        gLinkStatus = LINK_ERROR;
        return false;
    }

    std::vector<char>& buffer = receive_buffer();
    // length is at most kMaxMessageLength here, so length + 1 cannot wrap. The extra byte holds
    // the terminating NUL.
    if (buffer.size() < length + 1) buffer.resize(length + 1);
    char* body = buffer.data();
    // got counts again from 0, now over the body.
    got = 0;
    while (got < static_cast<long>(length)) {
        if (!SelectInput()) return false;
        if (!receive_some(body + got, static_cast<long>(length) - got, got)) return false;
    }
    // A length of 0 skips the loop and gives an empty msg.
    body[length] = '\0';
    msg.assign(body);  // up to the first NUL byte
    return true;
}

void note_game_progress(bool placed, bool game_over)
{
    gGameProgress.placed = placed;
    // Only ever set, so a later message in another play mode leaves GameOver noted.
    if (game_over) gGameProgress.game_over = true;
}

int link_end_status()
{
    // Example: a close after GameOver returns 0 with "after the game's end"; a close before
    // placement returns 1 with "before it placed the player"; a reset adds the error's text.
    if (gLinkStatus == LINK_ERROR) return 1;   // said where it happened
    if (gLinkStatus != LINK_CLOSED) return 0;  // SIGINT
    const int status = gGameProgress.game_over ? 0 : 1;
    std::cerr << "connection closed by the server"
              << (gGameProgress.game_over ? " after the game's end"
                  : !gGameProgress.placed ? " before it placed the player"
                                          : "");
    if (gLinkErrno != 0) std::cerr << " (" << std::strerror(gLinkErrno) << ")";
    std::cerr << "; exit status " << status << std::endl;
    return status;
}

// main.cpp hands this Run to agent_main as the match agent's loop.
void Run() { Run_accel_2013(); }

namespace {

// Tests shorten the waits for the server through the environment.
void read_test_waits()
{
    const char* note = std::getenv("BREVANE_TEST_NOTE_MS");
    const char* wait = std::getenv("BREVANE_TEST_WAIT_MS");
    // An unset or empty variable keeps the default.
    if (note && *note) gServerNoteMs = std::atoi(note);
    if (wait && *wait) gServerWaitMs = std::atoi(wait);
}

}  // namespace

int agent_main(int argc, char* argv[], bool (*read_options)(int, char*[]), void (*run)(),
               const std::string& team)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* servinfo = nullptr;
    // With a null node and no passive flag, getaddrinfo lists loopback addresses for the port. The
    // loop keeps the first entry that socket() accepts, and servinfo is freed on the returns after
    // the options are read.
    int rv = getaddrinfo(nullptr, "32769", &hints, &servinfo);
    if (rv != 0) {
        std::fprintf(stderr, "getaddrinfo: %s\n", gai_strerror(rv));
        return 1;
    }
    for (roboviz_p = servinfo; roboviz_p != nullptr; roboviz_p = roboviz_p->ai_next) {
        roboviz_sockfd = socket(roboviz_p->ai_family, roboviz_p->ai_socktype, roboviz_p->ai_protocol);
        if (roboviz_sockfd == -1) {
            std::perror("socket");
            continue;
        }
        break;
    }
    // A null roboviz_p after the loop means that no entry gave a socket.
    if (roboviz_p == nullptr) {
        std::fprintf(stderr, "failed to bind roboviz_socket\n");
        return 2;
    }

    // Installed before run starts, so a Ctrl-C clears gLoop rather than killing the process
    // mid-message.
    std::signal(SIGINT, handler);
    read_test_waits();
    // Before connecting: the server crashed on some numbers, and a name
    // with spaces or brackets rewrote the init message.
    if (!read_options(argc, argv) || !check_player(player_number, team) || !Init()) {
        freeaddrinfo(servinfo);
        close(roboviz_sockfd);
        return 1;
    }
    run();
    // Taken before Done closes the socket; it reads only the status recorded while run ran.
    const int status = link_end_status();

    Done();
    freeaddrinfo(servinfo);
    close(roboviz_sockfd);
    return status;
}
