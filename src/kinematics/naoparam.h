#ifndef BREVANE_KINEMATICS_NAOPARAM_H
#define BREVANE_KINEMATICS_NAOPARAM_H

#include "kinematics/naoarm_param.h"
#include "kinematics/naobase_param.h"
#include "kinematics/naoleg_param.h"
#include "kinematics/naoneck_param.h"

#include <cstdio>

// Body parameters of one robot type: the six files under rsg_inputs/, with
// four dimensions replaced by the robot type's walk parameter file.
class NaoParam {
public:
    int Ptype = 0;  // robot type, 0 to 3
    int Stype = 0;  // sub-type, 0
    NaoBase base;   // class-wide torso values
    NaoLeg left_leg;
    NaoLeg right_leg;
    NaoArm left_arm;
    NaoArm right_arm;
    NaoNeck neck;

    // Reads dir + "rsg_inputs/..." (torso, left leg, right leg, left arm,
    // right arm, neck), then takes ThighRelHip2_Z, Hip1RelTorso_X (left;
    // the right leg gets its negation), AnkleRelShank_Z and
    // ElbowRelUpperArm_Y from "./walk_inputs/NAO-DE2014-<Ptype>.txt". A key
    // that file lacks leaves both sides as the body files said. A key that a
    // body file lacks takes the standard Nao's value, and the body file and
    // the walk file each name the keys they lack in one line. Ends the
    // process (status 0) for a robot type outside 0 to 3. With separator,
    // a line of slashes goes to standard error between the body files and
    // the walk parameter lookups.
    void init(const char* dir, int Ptype, int Stype, bool separator = false);

    // Writes the description files of the whole robot into dir: the torso
    // (NaoBase::write_base_file), then the left leg, the left arm and the
    // neck, whose files are templates that serve both sides. One writer's
    // failure does not stop the next. Nothing in the programs calls it.
    void write_rsg_files(const char* dir = NAO_RSG_INSTALL_DIR);
};

// Reader of the walk parameter file of a robot type:
// dir + "walk_inputs/NAO-DE2014-<Ptype>.txt", one "key value" per line.
class NaoWalkParam {
public:
    // Overwrites value with the file's last value for key, when the file has
    // it. 1 when the file was read, 0 (with a message) when it cannot be
    // opened. Any (Ptype, Stype) but (0..3, 0) ends the process with status 0.
    // A value for key that is not finite, or that the Nao cannot have there
    // (a length of 1 m or more, an angle beyond a turn, ratio_flexion
    // outside (0, 1), a stand-up pose's time outside (0, 10) s), is refused
    // with one line naming the file and the key: its line counts as not
    // there, and value stays as an earlier line or the caller set it.
    // The file is read once for the lookups of a start (again when it
    // changed, or when a key is asked a second time); one larger than any
    // data file needs (1 MB) is refused in one line and every key keeps the
    // caller's value. A line too long for the reader's buffer is skipped.
    static int set(int Ptype, int Stype, const char* key, double& value, const char* dir);

    // Says in one line the keys that the file of the robot type, as set
    // last read it, lacks (each kept its caller's default); nothing when it
    // holds every key, or was missing or refused.
    static void say_lacking_keys(int Ptype, const char* dir);
};

// Reads a body parameter file into fields, as each body reader does: a line
// counts when it starts in its first column with one of the n keys (tried
// in order), then optional blanks and a number; the first key that matches
// takes the value. Other lines are skipped, and so is a line too long for
// the reader's buffer, whole; of repeated keys the last wins. A value that
// is not one the Nao can have there (not finite, a length or offset of
// 0.5 m or more, a size of 0 or less, a mass outside (0, 5) kg) is refused
// with one line naming path, the key and the value, and its line counts as
// not there. 0 when the file cannot be opened ("<reader>::init fopen <path>
// FAILED") or is larger than any data file needs (said in one line): then
// the fields are left as they were. With standard, each key the file lacks
// takes its value from it, and the keys are said in one line with path.
int read_body_file(const char* reader, const char* path, const char* const* keys, float* const* fields, int n,
                   const float* standard);

#endif
