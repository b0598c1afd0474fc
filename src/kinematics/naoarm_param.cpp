/*
 * Reads one arm's body parameters into the NaoArm fields, derives each body's absolute position
 * from the shared torso position, and writes the arm's robot-description template. init fills the
 * relative offsets, sizes and masses through parallel key and field tables, then chains the
 * offsets outward from NaoBase's torso. NaoBase::init should therefore run first; otherwise the
 * chain starts from whatever torso values are current, zero at start. Each write_ method emits one
 * section of the description. Side-specific values are resolved inside the description by
 * $LRFactor and $LeftOrRight rather than here.
 */
#include "kinematics/naoarm_param.h"

#include <cmath>
#include <cstdio>

#include "kinematics/naobase_param.h"
#include "kinematics/naoparam.h"
#include "kinematics/rsg_writer.h"

int NaoArm::init(const char* path, const float* standard)
{
    // Keys and fields are parallel: the i-th key fills the i-th field, so the two tables must keep
    // one order and the length 24 passed to read_body_file below.
    static const char* const keys[] = {
        "ShoulderRelTorso_X",   "ShoulderRelTorso_Y",   "ShoulderRelTorso_Z", "UpperarmRelShoulderX",
        "UpperarmRelShoulderY", "UpperarmRelShoulderZ", "ElbowRelUpperArm_X", "ElbowRelUpperArm_Y",
        "ElbowRelUpperArm_Z",   "LowerarmRelElbow_X",   "LowerarmRelElbow_Y", "LowerarmRelElbow_Z",
        "ShoulderRadius",       "ShoulderMass",         "UpperArmSizeX",      "UpperArmSizeY",
        "UpperArmSizeZ",        "UpperArmMass",         "ElbowRadius",        "ElbowMass",
        "LowerArmSizeX",        "LowerArmSizeY",        "LowerArmSizeZ",      "LowerArmMass"};
    // The twelve relative offsets come first in both tables, so rel serves as the first half of
    // fields and as the input of the position chain below.
    float* const rel[12] = {&ShoulderRelTorso_X,   &ShoulderRelTorso_Y,   &ShoulderRelTorso_Z,
                            &UpperarmRelShoulderX, &UpperarmRelShoulderY, &UpperarmRelShoulderZ,
                            &ElbowRelUpperArm_X,   &ElbowRelUpperArm_Y,   &ElbowRelUpperArm_Z,
                            &LowerarmRelElbow_X,   &LowerarmRelElbow_Y,   &LowerarmRelElbow_Z};
    float* const fields[24] = {rel[0],         rel[1],         rel[2],          rel[3],        rel[4],
                               rel[5],         rel[6],         rel[7],          rel[8],        rel[9],
                               rel[10],        rel[11],        &ShoulderRadius, &ShoulderMass, &UpperArmSizeX,
                               &UpperArmSizeY, &UpperArmSizeZ, &UpperArmMass,   &ElbowRadius,  &ElbowMass,
                               &LowerArmSizeX, &LowerArmSizeY, &LowerArmSizeZ,  &LowerArmMass};
    // On 0 (file not opened) the method returns before the derivation, so the absolute positions
    // also keep their previous values.
    if (read_body_file("NaoArm", path, keys, fields, 24, standard) == 0) return 0;

    // Absolute positions in the same order as rel: three axes per body, bodies from the shoulder
    // outward.
    float* const abs[12] = {&Shoulder_X, &Shoulder_Y, &Shoulder_Z, &Upperarm_X, &Upperarm_Y, &Upperarm_Z,
                            &Elbow_X,    &Elbow_Y,    &Elbow_Z,    &LowerArm_X, &LowerArm_Y, &LowerArm_Z};
    *abs[0] = NaoBase::Torso_X + *rel[0];
    *abs[1] = NaoBase::Torso_Y + *rel[1];
    *abs[2] = NaoBase::Torso_Z + *rel[2];
    // Index k - 3 is the same axis of the parent body, so each body adds its offset to its
    // parent's absolute position. For example, Torso_Z 0.4 and ShoulderRelTorso_Z 0.1 give
    // Shoulder_Z 0.5, and UpperarmRelShoulderZ -0.02 then gives Upperarm_Z 0.48.
    for (int k = 3; k < 12; k++) *abs[k] = *abs[k - 3] + *rel[k];
    return 1;
}

// ---- Robot-description file ----

void NaoArm::write_file(const char* dir)
{
    // Passes the whole arm to the shared limb writer with the file name naoarm.rsg; the leg writes
    // its own file through the same helper.
    write_limb_rsg_file(*this, dir, "naoarm.rsg", "NaoArm write_file FAILED\n");
}

// Same opening as the leg's description, written by the shared helper.
void NaoArm::write_begin(FILE* f) { write_limb_rsg_begin(f); }

void NaoArm::write_names(FILE* f)
{
    // Every name joins $LeftOrRight, so one template yields distinct bodies and joints for each
    // arm. Shoulder and elbow are spheres and the upper and lower arm are boxes, matching the
    // radius and size fields of write_size_mass. aj1..aj4 name the perceptors and ae1..ae4 the
    // effectors of the four arm joints.
    static const char* const lines[] = {
        "    ;\n",
        "    ;The Names\n",
        "    ;\n",
        "    (def $ShoulderName (join $LeftOrRight shoulder))\n",
        "    (def $UpperarmName (join $LeftOrRight upperarm))\n",
        "    (def $ElbowName    (join $LeftOrRight elbow))\n",
        "    (def $LowerarmName (join $LeftOrRight lowerarm))\n",
        "    \n",
        "    (def $ShoulderBodyPath (join ../../ $ShoulderName /sphereBody))\n",
        "    (def $UpperarmBodyPath (join ../../ $UpperarmName /boxBody))\n",
        "    (def $ElbowBodyPath    (join ../../ $ElbowName    /sphereBody))\n",
        "    (def $LowerarmBodyPath (join ../../ $LowerarmName /boxBody))\n",
        "    \n",
        "    (def $Joint1PerName (join $LeftOrRight aj1))\n",
        "    (def $Joint2PerName (join $LeftOrRight aj2))\n",
        "    (def $Joint3PerName (join $LeftOrRight aj3))\n",
        "    (def $Joint4PerName (join $LeftOrRight aj4))\n",
        "    \n",
        "    (def $Joint1EffName (join $LeftOrRight ae1))\n",
        "    (def $Joint2EffName (join $LeftOrRight ae2))\n",
        "    (def $Joint3EffName (join $LeftOrRight ae3))\n",
        "    (def $Joint4EffName (join $LeftOrRight ae4))\n",
        "    \n",
    };
    write_rsg_text(f, lines);
}

// The lateral offsets are written unsigned ($LRFactor gives the side); the
// elbow's always points inwards, whatever the file's sign.
void NaoArm_position::write_position_param(FILE* f)
{
    // Only the X offsets lose their sign; the Y and Z offsets are written signed as read.
    const float abs_ShoulderRelTorso_X = std::fabs(ShoulderRelTorso_X);
    const float abs_UpperarmRelShoulderX = std::fabs(UpperarmRelShoulderX);
    // Negated after fabs, so a file value of 0.01 or -0.01 both become -0.010, which $LRFactor
    // then turns per side.
    const float neg_abs_ElbowRelUpperArm_X = -std::fabs(ElbowRelUpperArm_X);
    // Lines paired with nullptr hold no format specifier. The absolute positions are written as
    // eval expressions over the $ parameters, not as the values init derived, so the scene
    // recomputes them from its own $Torso_X/Y/Z.
    const rsg_line_t lines[] = {
        {"    ;\n", nullptr},
        {"    ;Position Parameters\n", nullptr},
        {"    ;\n", nullptr},
        {"    (def $ShoulderRelTorso_X (eval $LRFactor * %.3f))\n", &abs_ShoulderRelTorso_X},
        {"    (def $ShoulderRelTorso_Y %.3f)\n", &ShoulderRelTorso_Y},
        {"    (def $ShoulderRelTorso_Z %.3f)\n", &ShoulderRelTorso_Z},
        {"    \n", nullptr},
        {"    (def $UpperarmRelShoulderX (eval $LRFactor * %f))\n", &abs_UpperarmRelShoulderX},
        {"    (def $UpperarmRelShoulderY %.3f)\n", &UpperarmRelShoulderY},
        {"    (def $UpperarmRelShoulderZ %.3f)\n", &UpperarmRelShoulderZ},
        {"    \n", nullptr},
        {"    (def $ElbowRelUpperArm_X (eval $LRFactor * %.3f))\n", &neg_abs_ElbowRelUpperArm_X},
        {"    (def $ElbowRelUpperArm_Y %.3f)\n", &ElbowRelUpperArm_Y},
        {"    (def $ElbowRelUpperArm_Z %.3f)\n", &ElbowRelUpperArm_Z},
        {"    \n", nullptr},
        {"    (def $LowerarmRelElbow_X %.3f)\n", &LowerarmRelElbow_X},
        {"    (def $LowerarmRelElbow_Y %.3f)\n", &LowerarmRelElbow_Y},
        {"    (def $LowerarmRelElbow_Z %.3f)\n", &LowerarmRelElbow_Z},
        {"    \n", nullptr},
        {"    (def $Shoulder_X (eval $Torso_X + $ShoulderRelTorso_X))\n", nullptr},
        {"    (def $Shoulder_Y (eval $Torso_Y + $ShoulderRelTorso_Y))\n", nullptr},
        {"    (def $Shoulder_Z (eval $Torso_Z + $ShoulderRelTorso_Z))\n", nullptr},
        {"    \n", nullptr},
        {"    (def $Upperarm_X (eval $Shoulder_X + $UpperarmRelShoulderX))\n", nullptr},
        {"    (def $Upperarm_Y (eval $Shoulder_Y + $UpperarmRelShoulderY))\n", nullptr},
        {"    (def $Upperarm_Z (eval $Shoulder_Z + $UpperarmRelShoulderZ))\n", nullptr},
        {"    \n", nullptr},
        {"    (def $Elbow_X    (eval $Upperarm_X + $ElbowRelUpperArm_X))\n", nullptr},
        {"    (def $Elbow_Y    (eval $Upperarm_Y + $ElbowRelUpperArm_Y))\n", nullptr},
        {"    (def $Elbow_Z    (eval $Upperarm_Z + $ElbowRelUpperArm_Z))\n", nullptr},
        {"    \n", nullptr},
        {"    (def $LowerArm_X (eval $Elbow_X + $LowerarmRelElbow_X))\n", nullptr},
        {"    (def $LowerArm_Y (eval $Elbow_Y + $LowerarmRelElbow_Y))\n", nullptr},
        {"    (def $LowerArm_Z (eval $Elbow_Z + $LowerarmRelElbow_Z))\n", nullptr},
        {"    \n", nullptr},
    };
    write_rsg_lines(f, lines);
}

void NaoArm_size_mass::write_size_mass(FILE* f)
{
    // Sizes and masses go out with %f (six decimals), signed as read and identical for both sides.
    const rsg_line_t lines[] = {
        {"    ;\n", nullptr},
        {"    ;Size and Mass Parameters\n", nullptr},
        {"    ;\n", nullptr},
        {"    (def $ShoulderRadius %f)\n", &ShoulderRadius},
        {"    (def $ShoulderMass %f)\n", &ShoulderMass},
        {"    ;\n", nullptr},
        {"    (def $UpperArmSizeX %f)\n", &UpperArmSizeX},
        {"    (def $UpperArmSizeY %f)\n", &UpperArmSizeY},
        {"    (def $UpperArmSizeZ %f)\n", &UpperArmSizeZ},
        {"    (def $UpperArmMass %f)\n", &UpperArmMass},
        {"    ;\n", nullptr},
        {"    (def $ElbowRadius %f)\n", &ElbowRadius},
        {"    (def $ElbowMass %f)\n", &ElbowMass},
        {"    ;\n", nullptr},
        {"    (def $LowerArmSizeX %f)\n", &LowerArmSizeX},
        {"    (def $LowerArmSizeY %f)\n", &LowerArmSizeY},
        {"    (def $LowerArmSizeZ %f)\n", &LowerArmSizeZ},
        {"    (def $LowerArmMass %f)\n", &LowerArmMass},
        {"    \n", nullptr},
        {"    \n", nullptr},
    };
    write_rsg_lines(f, lines);
}

void NaoArm::write_joint(FILE* f)
{
    // The shared joint head comes first, then the arm-specific limits and anchors.
    write_limb_rsg_joint_head(f);
    // Per-side limits merge as c1 + $LRFactor * c2, where c1 is the mean and c2 half the
    // right-minus-left difference. For aj2_min, c1 = (-95 + -1) / 2 = -48 and c2 = (-95 - -1) / 2
    // = -47, so $LRFactor 1 gives -95 (right) and -1 gives -1 (left). aj1 and aj3 share their
    // limits across sides, and every speed limit is $MaxAbsJointSpeed. Each anchor negates the
    // child's offset, placing aj2 at the shoulder as seen from the upper arm and aj4 at the elbow
    // as seen from the lower arm.
    static const char* const lines[] = {
        "    (def $aj1_min -120)\n",
        "    (def $aj1_max 120)\n",
        "    (def $aj1_max_abs_speed $MaxAbsJointSpeed)\n",
        "    \n",
        "    (def $right_aj2_min     -95)\n",
        "    (def $left_aj2_min      -1)\n",
        "    (def $aj2_min_c1        (eval (eval $right_aj2_min + $left_aj2_min) * 0.5))\n",
        "    (def $aj2_min_c2        (eval (eval $right_aj2_min - $left_aj2_min) * 0.5))\n",
        "    (def $aj2_min           (eval $aj2_min_c1 + (eval $LRFactor * $aj2_min_c2)))\n",
        "    \n",
        "    (def $right_aj2_max     1)\n",
        "    (def $left_aj2_max      95)\n",
        "    (def $aj2_max_c1        (eval (eval $right_aj2_max + $left_aj2_max) * 0.5))\n",
        "    (def $aj2_max_c2        (eval (eval $right_aj2_max - $left_aj2_max) * 0.5))\n",
        "    (def $aj2_max           (eval $aj2_max_c1 + (eval $LRFactor * $aj2_max_c2)))\n",
        "    (def $aj2_max_abs_speed $MaxAbsJointSpeed)\n",
        "    \n",
        "    (def $aj3_min           -120)\n",
        "    (def $aj3_max           120)\n",
        "    (def $aj3_max_abs_speed $MaxAbsJointSpeed)\n",
        "    \n",
        "    (def $right_aj4_min     -1)\n",
        "    (def $left_aj4_min      -90)\n",
        "    (def $aj4_min_c1        (eval (eval $right_aj4_min + $left_aj4_min) * 0.5))\n",
        "    (def $aj4_min_c2        (eval (eval $right_aj4_min - $left_aj4_min) * 0.5))\n",
        "    (def $aj4_min           (eval $aj4_min_c1 + (eval $LRFactor * $aj4_min_c2)))\n",
        "\n",
        "    (def $right_aj4_max     90)\n",
        "    (def $left_aj4_max      1)\n",
        "    (def $aj4_max_c1        (eval (eval $right_aj4_max + $left_aj4_max) * 0.5))\n",
        "    (def $aj4_max_c2        (eval (eval $right_aj4_max - $left_aj4_max) * 0.5))\n",
        "    (def $aj4_max           (eval $aj4_max_c1 + (eval $LRFactor * $aj4_max_c2)))\n",
        "    (def $aj4_max_abs_speed $MaxAbsJointSpeed)\n",
        "    \n",
        "    \n",
        "    (def $aj2_Anchor_X      (eval -1 * $UpperarmRelShoulderX))\n",
        "    (def $aj2_Anchor_Y      (eval -1 * $UpperarmRelShoulderY))\n",
        "    (def $aj2_Anchor_Z      (eval -1 * $UpperarmRelShoulderZ))\n",
        "    \n",
        "    (def $aj4_Anchor_X      (eval -1 * $LowerarmRelElbow_X))\n",
        "    (def $aj4_Anchor_Y      (eval -1 * $LowerarmRelElbow_Y))\n",
        "    (def $aj4_Anchor_Z      (eval -1 * $LowerarmRelElbow_Z))\n",
        "    \n",
    };
    write_rsg_text(f, lines);
}

// The tail path is relative, so it is resolved from the working directory, as the base file's tail
// is.
void NaoArm::write_end(FILE* f) { copy_rsg_tail(f, "data-rsg/naoarm_end_model.rsg", "NaoArm"); }
