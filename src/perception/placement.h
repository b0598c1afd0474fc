// Whether the soccer server has placed the player in a team. The game state
// tells the uniform number and the side once, in the first message after
// the server has placed the robot; a player it never places (a third team,
// a number already taken, a second copy of a team) is sent messages all
// the same and would otherwise run on without a word.
#ifndef BREVANE_PERCEPTION_PLACEMENT_H
#define BREVANE_PERCEPTION_PLACEMENT_H

#include <ostream>
#include <string>

class placement_t {
public:
    enum state_t { WAITING, PLACED, NOT_PLACED };

    // Seconds of the server's clock, from the first message looked at, after
    // which a player still not placed is reported. The real server places a
    // player two cycles (0.04 s of its clock) after the message its init
    // answered, also with eleven players connecting 0.5 s apart; a player
    // of a third team, or with a number already taken, is sent messages
    // at the usual rate and never placed.
    static constexpr double WAIT = 3.0;

    explicit placement_t(int number) : unum(number) {}

    // Looks at what the last message told (the side and uniform number of
    // its game state, 0 until the server has placed the player; the team
    // name; the server's clock, 0 without one) and writes one line
    // to log when the state changes: "placed by the server as player N of
    // TEAM (left)" (or "(right)") once the game state has told the side;
    // "not placed by the server as player N of TEAM after S s: ..." when
    // WAIT seconds of the server's clock ("(time (now t))") have passed
    // without it. Without the server's clock nothing is reported.
    void update(int side, int told_unum, const std::string& team, double server_time, std::ostream& log);

    state_t state() const { return m_state; }

private:
    int unum;  // the number the init message asked for
    state_t m_state = WAITING;
    bool started = false;
    double since = 0;  // server time of the first message looked at
};

#endif
