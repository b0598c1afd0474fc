#include "perception/placement.h"

#include "perception/naoparse.h"

void placement_t::update(const NaoParse& p, std::ostream& log)
{
    if (m_state == PLACED) return;
    if (p.side != 0) {
        m_state = PLACED;
        log << "placed by the server as player " << p.unum << " of " << p.team_name
            << (p.side > 0 ? " (left)" : " (right)") << std::endl;
        return;
    }
    if (m_state == NOT_PLACED || p.server_time <= 0) return;
    if (!started) {
        started = true;
        since = p.server_time;
    }
    if (p.server_time - since < WAIT) return;
    m_state = NOT_PLACED;
    log << "not placed by the server as player " << unum << " of " << p.team_name << " after " << WAIT
        << " s: the server places two teams of up to 11, each number once (a third team, or a number "
           "already taken)"
        << std::endl;
}
