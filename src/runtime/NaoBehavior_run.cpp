/*
 * A test agent that beams to its formation place, plays the stand pose, clears the effectors and
 * then, once play is on, asks the motion interface for a forward walk of run_distance while the
 * motion and the head scan keep running. Each Think parses the message and updates placement, game
 * progress and the localiser before the state machine writes, and only then the current phase adds
 * its commands. The phases live in one process-wide struct, so reset_think_state must be called
 * before a new agent in the same process starts over. Init must run before the first Think, which
 * uses the motion interface.
 */
#include "skills/NaoBehavior_run.h"

#include <cstdio>
#include <iostream>

#include "behavior/hfsm_run.h"
#include "headscan/naoscan.h"
#include "keyframe/naosimplemove.h"
#include "motioninterface/naomove_run.h"
#include "perception/naoparse.h"
#include "runtime/game_progress.h"
#include "world/localize_run.h"
#include "world/teamformation_run.h"

namespace run {

namespace {

// The think phases: one agent per process, so they are kept per process.
struct think_phases_t {
    char beam_str[64] = "";
    bool initial_interpolate_done = false;  // the stand pose was played
    bool after_interpolate_done = false;    // the effectors were cleared after it
    bool start_run = false;                 // the run's walk was taken
};

think_phases_t& think_phases()
{
    // Built on first use and kept until the process ends, shared by Think and apply_test_move.
    static think_phases_t phases;
    return phases;
}

}  // namespace

// Assigning a default-built value clears the beam string and all three flags at once; beamed, a
// member, is not touched.
void NaoBehavior::reset_think_state() { think_phases() = think_phases_t(); }

NaoBehavior::NaoBehavior(int unum_, int penalty_player_, int llc_player_, std::string team_name)
    : game_phase(3),
      sub_steps(2),
      Ptype(0),
      Stype(0),
      initialized(false),
      think_count(0),
      unum(unum_),
      penalty_player(penalty_player_),
      llc_player(llc_player_),
      beamed(false),
      out(std::ios::in | std::ios::out),
      head_scan_active(false),
      quit(false)
{
    std::fprintf(stderr, " --- --- myN %d\n", sub_steps);
    parse.reset(new NaoParse(team_name));
    parse->hear_form = NaoParse::HEAR_ECHO;
    form.reset(new form_t(NaoParse::DIM_FIELD_LENGTH, NaoParse::DIM_FIELD_WIDTH));
    // The fixed formation table gives the place the beam uses and the localiser starts on.
    form->init(unum);
    fsm.reset(new hfsm(this, false));
    fsm->SetLog();
    out.str("");
    localize.reset(new Localize_t(form->x, form->y, form->theta,
                                  2 * static_cast<int>(NaoParse::DIM_FIELD_LENGTH),
                                  2 * static_cast<int>(NaoParse::DIM_FIELD_WIDTH), false));
}

NaoBehavior::~NaoBehavior() = default;

std::string NaoBehavior::Init()
{
    parse->Init();
    Ptype = 0;
    Stype = 0;
    move.reset(new NaoMove(&parse->mJointIDMap, 0.02 / sub_steps, Ptype, Stype));
    char scene[64];
    std::snprintf(scene, sizeof(scene), "(scene rsg/agent/nao/nao_hetero.rsg %d)", Ptype);
    return scene;
}

std::string NaoBehavior::Think(const std::string& msg)
{
    think_phases_t& phases = think_phases();
    if (!initialized) {
        head_scan.reset(new head_scan_t(head_scan_t::SEQ_CENTER, 20.0, 20.0));
        form->role_assigned = false;
        initialized = true;
        fsm->Init_behavior();
        return "(init (unum " + std::to_string(unum) + ")(teamname " + parse->team_name + "))";
    }

    parse->Parse(msg, think_count);
    placement.update(parse->side, parse->unum, parse->team_name, parse->server_time, std::cerr);
    note_game_progress(placement.state() == placement_t::PLACED, parse->play_mode == NaoParse::PM_GAME_OVER);
    // The side is taken once, from the first side the parser received.
    if (localize->side == 0 && parse->side_received) localize->set_side(parse->side_copy);
    if (localize && move) localize->update(*parse, *move);
    out.str("");
    out.clear();
    fsm->Apply_behavior();

    if (!beamed) {
        // The heading is held in radians and beamed in degrees: a theta of pi/2 is sent as 90.0.
        std::snprintf(phases.beam_str, sizeof(phases.beam_str), "(beam %.1f %.1f %.1f)", form->x, form->y,
                      form->theta * 180.0 / 3.141592653589793);
        out << phases.beam_str;
        beamed = true;
        // think_count advances on the beam and in the running phase, but not while the stand pose
        // plays or the effectors are cleared.
        think_count++;
    } else if (!phases.initial_interpolate_done) {
        // Init runs before the first Think, so the motion interface exists.
        if (!move->stand_pose.interpolate(0, sub_steps, out, false)) phases.initial_interpolate_done = true;
    } else if (!phases.after_interpolate_done) {
        // Played once, after interpolate reports the stand pose finished by returning false.
        naosimplemove_t::clearAllEffector(out);
        phases.after_interpolate_done = true;
    } else {
        if (move) move->update(out, sub_steps);
        // The head scan starts once a side is known and stays on from then.
        if (parse->side_copy != 0) head_scan_active = true;
        if (head_scan_active) head_scan->headScan(out, 2.0, parse.get());
        apply_test_move(out);
        think_count++;
    }
    return out.str();
}

void NaoBehavior::apply_test_move(std::stringstream&)
{
    think_phases_t& phases = think_phases();
    // The walk is requested in play on only, and stops being requested once accepted.
    if (parse->play_mode != NaoParse::PM_PLAY_ON || phases.start_run) return;
    // A request the motion interface refuses is asked again next cycle.
    if (new_trans(run_distance, 0.0)) phases.start_run = true;
}

bool NaoBehavior::new_trans(double forward, double side) { return move->new_trans2013(forward, side); }

}  // namespace run
