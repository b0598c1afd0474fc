/*
 * Guards of the root machine, each read from the play mode the parser last saw. From root a state
 * is chosen per mode, either side's variant counting alike, and each state goes back to root once
 * its mode has ended; play_on instead returns when play_rules reports play is over. The two beam
 * windows end through end_beam_window both when entered and when left, and two tests change the
 * agent's game_phase as they pass.
 */
#include "behavior/hfsm.h"
#include "behavior/play_rules.h"
#include "skills/NaoBehavior.h"

namespace {

// True for either of two modes, such as the left and right variants of one set piece.
bool mode_is(const NaoBehavior* a, int m1, int m2)
{
    return a->parse->play_mode == m1 || a->parse->play_mode == m2;
}

}  // namespace

bool hfsm::transition_from_root_to_play_on_1_test() { return play_rules::play_begins(*agent); }

bool hfsm::transition_from_root_to_beforekick_off_2_test()
{
    return agent->parse->play_mode == NaoParse::PM_BEFORE_KICK_OFF;
}

bool hfsm::transition_from_root_to_kick_off_left_or_right_3_test()
{
    return mode_is(agent, NaoParse::PM_KICK_OFF_LEFT, NaoParse::PM_KICK_OFF_RIGHT);
}

bool hfsm::transition_from_root_to_goal_left_or_right_4_test()
{
    return mode_is(agent, NaoParse::PM_GOAL_LEFT, NaoParse::PM_GOAL_RIGHT);
}

bool hfsm::transition_from_root_to_goal_kick_left_or_right_5_test()
{
    return mode_is(agent, NaoParse::PM_GOAL_KICK_LEFT, NaoParse::PM_GOAL_KICK_RIGHT);
}

bool hfsm::transition_from_root_to_kick_in_left_or_right_6_test()
{
    return mode_is(agent, NaoParse::PM_KICK_IN_LEFT, NaoParse::PM_KICK_IN_RIGHT);
}

bool hfsm::transition_from_root_to_corner_kick_left_or_right_7_test()
{
    return mode_is(agent, NaoParse::PM_CORNER_KICK_LEFT, NaoParse::PM_CORNER_KICK_RIGHT);
}

bool hfsm::transition_from_root_to_offside_left_or_right_8_test()
{
    return mode_is(agent, NaoParse::PM_OFFSIDE_LEFT, NaoParse::PM_OFFSIDE_RIGHT);
}

bool hfsm::transition_from_root_to_game_over_9_test()
{
    return agent->parse->play_mode == NaoParse::PM_GAME_OVER;
}

bool hfsm::transition_from_root_to_free_kick_left_or_right_10_test()
{
    return mode_is(agent, NaoParse::PM_FREE_KICK_LEFT, NaoParse::PM_FREE_KICK_RIGHT);
}

bool hfsm::transition_from_play_on_to_root_1_test() { return play_rules::play_is_over(*agent); }

// Leaving a beam window (before kick-off, a goal's pause) ends it, whether
// the beam went out or not.
bool hfsm::transition_from_beforekick_off_to_root_1_test()
{
    // Before-kick-off is held until game_phase is 1, which what_to_do_in_state_beforekick_off sets
    // after more than 50 think calls, even when the mode has already changed.
    if (agent->game_phase != 1 || agent->parse->play_mode == NaoParse::PM_BEFORE_KICK_OFF) return false;
    end_beam_window();
    return true;
}

bool hfsm::transition_from_goal_left_or_right_to_root_1_test()
{
    // Reuses the entry test: the state lasts while the mode is either side's goal.
    if (transition_from_root_to_goal_left_or_right_4_test()) return false;
    end_beam_window();
    return true;
}

void hfsm::transition_from_root_to_beforekick_off_2_do() { end_beam_window(); }

void hfsm::transition_from_root_to_goal_left_or_right_4_do() { end_beam_window(); }

bool hfsm::transition_from_kick_off_left_or_right_to_play_on_1_test()
{
    // Play starts from a kick-off only once the robot has been beamed, and game_phase then becomes
    // 2; unbeamed, the state waits, or goes back to root by transition 2 once the mode changes.
    if (!agent->beamed || !transition_from_root_to_kick_off_left_or_right_3_test()) return false;
    agent->game_phase = 2;
    return true;
}

bool hfsm::transition_from_kick_off_left_or_right_to_root_2_test()
{
    return !transition_from_root_to_kick_off_left_or_right_3_test();
}

bool hfsm::transition_from_goal_kick_left_or_right_to_root_1_test()
{
    return !transition_from_root_to_goal_kick_left_or_right_5_test();
}

bool hfsm::transition_from_kick_in_left_or_right_to_root_1_test()
{
    return !transition_from_root_to_kick_in_left_or_right_6_test();
}

bool hfsm::transition_from_corner_kick_left_or_right_to_root_1_test()
{
    return !transition_from_root_to_corner_kick_left_or_right_7_test();
}

bool hfsm::transition_from_offside_left_or_right_to_root_1_test()
{
    return !transition_from_root_to_offside_left_or_right_8_test();
}

bool hfsm::transition_from_game_over_to_root_1_test() { return !transition_from_root_to_game_over_9_test(); }

bool hfsm::transition_from_free_kick_left_or_right_to_root_1_test()
{
    return !transition_from_root_to_free_kick_left_or_right_10_test();
}
