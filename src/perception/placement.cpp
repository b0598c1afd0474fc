/*
 * Tracks whether the server placed this player: a told side marks it placed at once, else a clock
 * started at the first message with a server time marks it not placed after WAIT seconds, logging
 * one line per change.
 */
#include "perception/placement.h"

void placement_t::update(int side, int told_unum, const std::string& team, double server_time,
                         std::ostream& log)
{
    if (m_state == PLACED) return;
    if (side != 0) {
        m_state = PLACED;
        log << "placed by the server as player " << told_unum << " of " << team
            << (side > 0 ? " (left)" : " (right)") << std::endl;
        return;
    }
    // A side told later still turns NOT_PLACED into PLACED, since that check comes first.
    if (m_state == NOT_PLACED || server_time <= 0) return;
    if (!started) {
        started = true;
        since = server_time;
    }
    // E.g. since 1.0 and server_time 4.0 give 3.0, not below WAIT, so it is reported.
    if (server_time - since < WAIT) return;
    m_state = NOT_PLACED;
    log << "not placed by the server as player " << unum << " of " << team << " after " << WAIT
        << " s: the server places two teams of up to 11, each number once (a third team, or a number "
           "already taken)"
        << std::endl;
}
