#include "kinematics/naoparam.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fileio/regular_file.h"

namespace {

// Lines longer than this are read in pieces, as any line reader of the
// parameter files does.
const int kLineSize = 1024;

// The values a key can take on the Nao, as an open interval: outside it a
// value is refused when the file is read, as is one that is not finite
// (read as nan or inf, 1e308 among the ratios: the walk's leg commands
// came out as nan and the legs got none). The robot is 0.57 m tall: no
// length of it reaches 1 m; an angle beyond a turn either way means
// nothing; a stand-up pose lasts some time, and less than 10 s.
struct walk_key_t {
    const char* key;
    double lo, hi;
};
const double kLength = 1.0;        // m
const double kTurn = 2.0 * M_PI;   // rad
const double kLongestPose = 10.0;  // s

const walk_key_t kWalkKeys[] = {{"long_offset_MidAnkles_2_Torso_Init", -kLength, kLength},
                                {"xlength_step_max", -kLength, kLength},
                                {"ylength_step_max", -kLength, kLength},
                                {"height_lift", -kLength, kLength},
                                // leg height at rest over the stretched leg's
                                {"ratio_flexion", 0.0, 1.0},
                                {"dist_between_feet_p_points", -kLength, kLength},
                                {"theta_step_max", -kTurn, kTurn},
                                {"eta_torso_incline", -kTurn, kTurn},
                                {"eta_torso_incline_lateral", -kTurn, kTurn},
                                {"angTorsoBack", -kTurn, kTurn},
                                {"angFootSoleBack", -kTurn, kTurn},
                                {"angTorsoStrike", -kTurn, kTurn},
                                {"angFootSoleStrike", -kTurn, kTurn},
                                {"angTorsoFront", -kTurn, kTurn},
                                {"angFootSoleFront", -kTurn, kTurn},
                                {"xToeStrike", -kLength, kLength},
                                {"zToeStrike", -kLength, kLength},
                                {"timeStandUpFrontArmsOut", 0.0, kLongestPose},
                                {"timeStandUpFrontOverFeet", 0.0, kLongestPose},
                                {"ThighRelHip2_Z", -kLength, kLength},
                                {"Hip1RelTorso_X", -kLength, kLength},
                                {"AnkleRelShank_Z", -kLength, kLength},
                                {"ElbowRelUpperArm_Y", -kLength, kLength}};

// Whether a value read for key from file is taken; one that is not is
// reported in one line naming both, and its line counts as not there.
bool take_value(const char* file, const char* key, double v, double lo, double hi)
{
    if (std::isfinite(v) && v > lo && v < hi) return true;
    if (std::isinf(lo) && std::isinf(hi))
        fprintf(stderr, "%s: %s %g refused (a finite number expected)\n", file, key, v);
    else
        fprintf(stderr, "%s: %s %g refused (a number in (%g, %g) expected)\n", file, key, v, lo, hi);
    return false;
}

}  // namespace

void read_body_param_lines(FILE* f, const char* path, const char* const* keys, float* const* fields, int n)
{
    char line[kLineSize];
    std::string format;
    while (fgets(line, sizeof(line), f) != nullptr) {
        for (int i = 0; i < n; i++) {
            float tmp = 0;
            // The blank matches any run of white space, none included; the
            // number must follow the key, so a longer key is never taken for
            // a shorter one that it begins with.
            format = std::string(keys[i]) + " %f";
            if (sscanf(line, format.c_str(), &tmp) == 1) {
                if (take_value(path, keys[i], tmp, -HUGE_VAL, HUGE_VAL)) *fields[i] = tmp;
                break;
            }
        }
    }
}

int NaoWalkParam::set(int Ptype, int Stype, const char* key, double& value, const char* dir)
{
    if (Ptype < 0 || Ptype > 3 || Stype != 0) {
        fprintf(stderr, "NaoWalkParam::set Ptype and Stype not defined\n");
        exit(0);
    }
    std::string name = std::string(dir) + "walk_inputs/NAO-DE2014-" + static_cast<char>('0' + Ptype) + ".txt";
    FILE* f = open_regular_file(name.c_str(), "r");
    if (f == nullptr) {
        fprintf(stderr, "NaoWalkParam::init fopen %s FAILED\n", name.c_str());
        return 0;
    }
    char line[kLineSize];
    std::string format;
    while (fgets(line, sizeof(line), f) != nullptr) {
        for (const walk_key_t& k : kWalkKeys) {
            double tmp = 0;
            format = std::string(k.key) + " %lg";
            if (sscanf(line, format.c_str(), &tmp) == 1) {
                if (strcmp(k.key, key) == 0 && take_value(name.c_str(), k.key, tmp, k.lo, k.hi)) value = tmp;
                break;
            }
        }
    }
    fclose(f);
    return 1;
}

void NaoParam::init(const char* dir, int Ptype_, int Stype_, bool separator)
{
    Ptype = Ptype_;
    Stype = Stype_;

    const std::string d(dir);
    // Torso first: the limbs' absolute positions start from its position.
    base.init((d + "rsg_inputs/naobase_input.txt").c_str());
    left_leg.init((d + "rsg_inputs/naoleg_input_left.txt").c_str());
    right_leg.init((d + "rsg_inputs/naoleg_input_right.txt").c_str());
    left_arm.init((d + "rsg_inputs/naoarm_input_left.txt").c_str());
    right_arm.init((d + "rsg_inputs/naoarm_input_right.txt").c_str());
    neck.init((d + "rsg_inputs/naoneck_input.txt").c_str());
    if (separator) fprintf(stderr, "////////////////////////////\n");

    // The four dimensions that differ between robot types come from the
    // type's walk parameter file. Each lookup starts from NaN, so that a key
    // the file lacks (or a missing file) leaves the body files' values
    // instead of passing a stale number on to the next key.
    double v = NAN;
    NaoWalkParam::set(Ptype, 0, "ThighRelHip2_Z", v, "./");
    if (!std::isnan(v)) {
        left_leg.ThighRelHip2_Z = static_cast<float>(v);
        right_leg.ThighRelHip2_Z = static_cast<float>(v);
    }
    v = NAN;
    NaoWalkParam::set(Ptype, 0, "Hip1RelTorso_X", v, "./");
    if (!std::isnan(v)) {
        left_leg.Hip1RelTorso_X = static_cast<float>(v);
        right_leg.Hip1RelTorso_X = static_cast<float>(-v);
    }
    v = NAN;
    NaoWalkParam::set(Ptype, 0, "AnkleRelShank_Z", v, "./");
    if (!std::isnan(v)) {
        left_leg.AnkleRelShank_Z = static_cast<float>(v);
        right_leg.AnkleRelShank_Z = static_cast<float>(v);
    }
    v = NAN;
    NaoWalkParam::set(Ptype, 0, "ElbowRelUpperArm_Y", v, "./");
    if (!std::isnan(v)) {
        left_arm.ElbowRelUpperArm_Y = static_cast<float>(v);
        right_arm.ElbowRelUpperArm_Y = static_cast<float>(v);
    }
}

void NaoParam::write_rsg_files(const char* dir)
{
    NaoBase::write_base_file(dir);
    left_leg.write_file(dir);
    left_arm.write_file(dir);
    neck.write_file(dir);
}
