#include <cstdio>

#include "behavior/playing.h"
#include "qorvexlib/Strategy.h"
#include "skills/NaoBehavior.h"

// Walks to the strategy's place for the ball (but for the kick-off taker
// waiting for another player to touch the ball): the player at ball priority p
// takes the p-th nearest place to the ball (the nearest, index 0, is left
// to the player at the ball). The robot keeps walking to its last accepted
// target whatever the strategy says.
void playing::what_to_do_in_state_assist()
{
    // The kick-off taker may not touch the ball again before another
    // player has: it waits instead of taking a place.
    if (agent->kickOffTakerWaits()) {
        agent->kickOffWait();
        return;
    }
    qorvexlib::vec2_t<double> ball(agent->ballGlobalX(), agent->ballGlobalY());
    qorvexlib::Side side = agent->fieldSide() == -1 ? qorvexlib::RED : qorvexlib::BLUE;
    qorvexlib::formation_t& f = *places;
    const bool placed = agent->play_on_strategy.interpolate(ball, side, f);
    const std::string& why = f.lua().errMsg();
    if (placed) {
        f.sort();
        last_places = f.players;
    } else if (why.empty() || agent->play_on_strategy.m_scripts.newFailure()) {
        // A failing script is said once per failure (its file's version
        // and the kind of failure), not at every query.
        std::fprintf(stderr, "play_on_strategy.interpolate (%.1f %.1f) %d ERROR \n", agent->ballGlobalX(),
                     agent->ballGlobalY(), agent->fieldSide());
        // The script's own reason (a syntax error, an error() it raised, a
        // run past its budget), which the line above does not give.
        if (!why.empty())
            std::fprintf(stderr, "play_on_strategy script %s failed: %s\n",
                         qorvexlib::scriptFile(agent->play_on_strategy.prefix(), f.script).c_str(),
                         why.c_str());
    }
    // A script that fails leaves the players on its last places (a ball
    // outside every formation, with no script run, keeps the target).
    const bool script_failed = !placed && !why.empty();
    if (placed || (script_failed && !last_places.empty())) {
        const int slot = agent->getBallPriority();
        if (slot >= 0 && slot < static_cast<int>(last_places.size()))
            agent->new_move_target(last_places[slot].x, last_places[slot].y, true);
        else
            std::fprintf(stderr, "new_player_form_id > new_form.players.size() ERROR\n");
    }
    agent->new_move(500);
}
