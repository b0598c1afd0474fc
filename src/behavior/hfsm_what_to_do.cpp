#include <algorithm>
#include <cmath>
#include <cstdio>

#include "behavior/hfsm.h"
#include "behavior/play_rules.h"
#include "motioninterface/naomove.h"
#include "skills/NaoBehavior.h"
#include "world/teamformation.h"

double hfsm::beam_time_left() const
{
    const int pm = agent->parse->play_mode;
    if (pm == NaoParse::PM_GOAL_LEFT || pm == NaoParse::PM_GOAL_RIGHT)
        return BEAM_WINDOW - (agent->parse->game_time - agent->kick_off_state.mode_since);
    // The game clock stands still before a kick-off; the server's runs,
    // also where a server behind real time runs several cycles between two
    // messages.
    if (beam_wait_since < 0) return BEAM_WINDOW;
    return BEAM_WINDOW - (agent->parse->server_time - beam_wait_since);
}

void hfsm::end_beam_window()
{
    beam_wait_since = -1.0;
    if (agent->move) agent->move->window_over();
}

double hfsm::server_seconds(int calls) const
{
    return calls * agent->parse->server_step / std::max(agent->sub_steps, 1);
}

double hfsm::settle_time() const
{
    return server_seconds(NaoMove::settle_calls(agent->sub_steps)) + agent->parse->server_step;
}

void hfsm::beam()
{
    if (agent->beamed) return;
    // The server drops a beam that reaches it before it has put the player
    // into its team (seen for one robot of eleven started together); the
    // game state names the team, and so the side, once it has.
    if (agent->fieldSide() == 0) return;
    const form_t& f = *agent->form;
    if (beam_wait_since < 0) beam_wait_since = agent->parse->server_time;
    const double left = beam_time_left() - BEAM_LEAD;
    // A robot standing up finishes first: the beam sets its torso upright
    // with the joints as they are, a little above the ground. One that
    // would not stand again by the last moment takes the stand pose where
    // it is, as late as the settling still ends by then, and is beamed once
    // it has: beamed with its legs folded or stretched as the stand-up left
    // them, it landed off its feet and fell again. Both are counted on the
    // server's clock, as the window is. Past the last moment it is beamed
    // all the same, or it would play on from where it lay.
    NaoMove* const m = agent->move;
    const bool down = play_rules::fallen() || !NaoParse::torso_upright;
    const bool settled = m && m->settle == NaoMove::SETTLED_LYING;
    if (m && down && !settled && left > 0 && left <= settle_time() &&
        server_seconds(m->calls_to_stand()) > left)
        m->settle_lying();
    if (((down && !settled) || (m && m->settling())) && left > 0) return;
    // A kick under way (it cannot be cut short) ends first: beamed
    // mid-kick, the robot plays the rest of it on its place and falls
    // (seen: the kick-off taker fell 0.24 s after its beam and stood up
    // 0.38 m from the ball, facing away).
    if (agent->move && agent->move->kick && left > 0) return;
    // The kick-off taker, placed where the ball lies within its kick's
    // reach, beams standing crouched:
    // - a walk still under way after a goal or at half time would carry it
    //   off that place after the beam (seen: 0.6 m past the ball, which the
    //   server then dropped): it is ended first, while time is left for the
    //   crouch;
    // - it takes the stand pose's crouch where it stands, far from the
    //   halfway line: the server moves a robot whose straight arms reach
    //   over the line 2 to 4 m back, and a kick from straight legs threw the
    //   robot over.
    if (std::hypot(f.x, f.y) < kick_off_watch_t::TAKER_ZONE && !play_rules::fallen()) {
        if (!agent->standing() && left > CROUCH_TIME) {
            agent->endWalk();
            return;
        }
        if (left > 0 && !agent->crouchInPlace()) return;
    }
    const double deg = f.theta * 180.0 / M_PI;
    // A robot down lands less surely than one standing, even in the stand
    // pose (beamed with its legs folded it slid into the ball on the
    // taker's place, and the opponents got a free kick; in the stand pose
    // it landed 0.07 m nearer the ball and pushed it with its foot): the
    // kick-off taker is beamed that much farther behind the ball.
    double x = f.x, y = f.y;
    if (std::hypot(f.x, f.y) < kick_off_watch_t::TAKER_ZONE && (down || (m && m->settling_for_beam()))) {
        x -= TAKER_CLEAR * std::cos(f.theta);
        y -= TAKER_CLEAR * std::sin(f.theta);
    }
    // A place that is not a finite number, or one too long for the
    // message, is not sent: the robot plays from where it stands.
    int n = -1;
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(deg))
        n = std::snprintf(beam_text, sizeof(beam_text), "(beam %.1f %.1f %.1f)", x, y, deg);
    if (n < 0 || n >= static_cast<int>(sizeof(beam_text))) {
        beam_text[0] = '\0';
        std::fprintf(stderr, "hfsm::beam place %g %g %g FAILED\n", x, y, deg);
    } else {
        if (agent->move) agent->move->set_upright();
        // Where the message puts it (to a tenth).
        agent->beamSent(std::round(x * 10) / 10, std::round(y * 10) / 10,
                        std::round(deg * 10) / 10 * M_PI / 180.0);
    }
    end_beam_window();
    agent->beamed = true;
}

void hfsm::what_to_do_in_state_beforekick_off()
{
    beam();
    // After more than 50 think calls the machine may leave before-kick-off
    // as soon as the play mode changes; the think count starts again then.
    if (agent->think_count > 50 && agent->game_phase != 1) {
        agent->think_count = 0;
        agent->game_phase = 1;
    }
}

void hfsm::what_to_do_in_state_goal_left_or_right() { beam(); }
