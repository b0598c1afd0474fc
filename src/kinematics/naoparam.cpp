#include "kinematics/naoparam.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fileio/regular_file.h"

namespace {

// A line of a parameter file is read whole with its end into this buffer;
// a longer one is skipped whole (its rest was read as lines of their own,
// and a key at the start of a piece was taken as a setting).
const int kLineSize = 1024;

// No parameter file needs more: the largest shipped one holds 4 kB. A
// larger one is refused unread (95 MB of comments held an agent for 50 s
// before its first answer, and the server had hung up).
const long long kLargestFile = 1 << 20;

// Calls take(line) for each line of f that fits kLineSize with its end,
// after a UTF-8 byte-order mark at the start of the file, if any.
template <class Take>
void for_each_line(FILE* f, Take take)
{
    char line[kLineSize];
    bool first = true;
    bool skipping = false;  // within a line too long for the buffer
    while (fgets(line, sizeof(line), f) != nullptr) {
        const size_t len = strlen(line);
        bool ends = len > 0 && line[len - 1] == '\n';
        if (!ends) {
            const int next = getc(f);
            ends = next == '\n' || next == EOF;
            if (!ends) ungetc(next, f);
        }
        const bool skip = skipping;
        skipping = !ends;
        if (skip || !ends) continue;
        const char* text = line;
        if (first && strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
        first = false;
        take(text);
    }
}

// The size of an open file, -1 when unknown.
long long file_size(FILE* f)
{
    struct stat st;
    return fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Whether an open file is small enough to be read; a larger one is said in
// one line, with what happens instead.
bool small_enough(FILE* f, const char* path, const char* instead)
{
    const long long size = file_size(f);
    if (size <= kLargestFile) return true;
    fprintf(stderr, "%s: %lld bytes, more than a data file needs (%lld): refused unread, %s\n", path, size,
            kLargestFile, instead);
    return false;
}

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
const int kNumWalkKeys = sizeof(kWalkKeys) / sizeof(kWalkKeys[0]);

// The body's ranges, by the kind of value the key's name gives: a Nao's
// offsets and lengths stay well under 0.5 m, its boxes and spheres have a
// size, and each part weighs something and less than the whole robot
// (about 4.9 kg).
const double kBodyLength = 0.5;  // m
const double kRobotMass = 5.0;   // kg

void body_range(const char* key, double& lo, double& hi)
{
    if (strstr(key, "Mass") != nullptr) {
        lo = 0.0;
        hi = kRobotMass;
    } else if (strstr(key, "Size") != nullptr || strstr(key, "Radius") != nullptr ||
               strstr(key, "Length") != nullptr || strstr(key, "Width") != nullptr ||
               strstr(key, "Height") != nullptr) {
        lo = 0.0;
        hi = kBodyLength;
    } else {
        lo = -kBodyLength;
        hi = kBodyLength;
    }
}

// Whether a value read for key from file is taken; one that is not is
// reported in one line naming both, and its line counts as not there.
bool take_value(const char* file, const char* key, double v, double lo, double hi)
{
    if (std::isfinite(v) && v > lo && v < hi) return true;
    fprintf(stderr, "%s: %s %g refused (a number in (%g, %g) expected)\n", file, key, v, lo, hi);
    return false;
}

// One line naming the file and the keys it lacks, with what stands for them.
void say_lacking(const char* path, const std::string& lacking, const char* kept)
{
    if (!lacking.empty()) fprintf(stderr, "%s: keys missing, %s kept:%s\n", path, kept, lacking.c_str());
}

// A walk parameter file as read once: the callers look up its keys one by
// one, the walk engine, the motions and the body among them, at every
// start. The file is read again when it is another (its identity or times
// changed) or when a key is asked a second time (a new reading, as by a
// second agent object of a test).
struct walk_file_t {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {0, 0}, ctime = {0, 0};
    bool refused = false;  // too large
    double value[kNumWalkKeys] = {};
    bool has[kNumWalkKeys] = {};
    bool asked[kNumWalkKeys] = {};
};

bool same_file(const walk_file_t& w, const struct stat& st)
{
    return w.dev == st.st_dev && w.ino == st.st_ino && w.size == st.st_size &&
           w.mtime.tv_sec == st.st_mtim.tv_sec && w.mtime.tv_nsec == st.st_mtim.tv_nsec &&
           w.ctime.tv_sec == st.st_ctim.tv_sec && w.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

std::map<std::string, walk_file_t>& walk_files()
{
    static std::map<std::string, walk_file_t> files;
    return files;
}

void read_walk_file(FILE* f, const std::string& name, walk_file_t& w)
{
    w = walk_file_t();
    struct stat st;
    if (fstat(fileno(f), &st) == 0) {
        w.dev = st.st_dev;
        w.ino = st.st_ino;
        w.size = st.st_size;
        w.mtime = st.st_mtim;
        w.ctime = st.st_ctim;
    }
    if (!small_enough(f, name.c_str(), "every key keeps its default")) {
        w.refused = true;
        return;
    }
    std::string format;
    for_each_line(f, [&](const char* line) {
        for (int i = 0; i < kNumWalkKeys; i++) {
            const walk_key_t& k = kWalkKeys[i];
            double tmp = 0;
            format = std::string(k.key) + " %lg";
            if (sscanf(line, format.c_str(), &tmp) == 1) {
                if (take_value(name.c_str(), k.key, tmp, k.lo, k.hi)) {
                    w.value[i] = tmp;
                    w.has[i] = true;
                }
                break;
            }
        }
    });
}

std::string walk_file_name(int Ptype, const char* dir)
{
    return std::string(dir) + "walk_inputs/NAO-DE2014-" + static_cast<char>('0' + Ptype) + ".txt";
}

// The standard Nao (robot type 0) as the shipped body files give it, in
// each reader's key order: what stands for a key that a body file lacks.
// A right limb mirrors the left one: the X (lateral) component of each of
// its relative positions changes sign.
const float kStandardBase[7] = {0, 0, 0.385f, 0.1f, 0.1f, 0.18f, 1.2171f};
const float kStandardLeftLeg[36] = {-0.055f, -0.01f, -0.115f, 0,      0,      0,       0,     0.01f,  -0.04f,
                                    0,       0.005f, -0.125f, 0,      -0.01f, -0.055f, 0,     0.03f,  -0.04f,
                                    0.01f,   0.09f,  0.01f,   0.125f, 0.07f,  0.07f,   0.14f, 0.275f, 0.08f,
                                    0.07f,   0.11f,  0.225f,  0.01f,  0.125f, 0.08f,   0.16f, 0.02f,  0.2f};
const float kStandardLeftArm[24] = {-0.098f, 0,     0.075f, -0.01f, 0.02f, 0,     0.01f, 0.07f,
                                    0.009f,  0,     0.05f,  0,      0.01f, 0.07f, 0.07f, 0.08f,
                                    0.06f,   0.15f, 0.01f,  0.035f, 0.05f, 0.11f, 0.05f, 0.2f};
const float kStandardNeck[5] = {0.015f, 0.08f, 0.05f, 0.065f, 0.35f};

template <size_t N>
std::array<float, N> mirrored(const float (&left)[N], size_t positions)
{
    std::array<float, N> right;
    std::copy(left, left + N, right.begin());
    for (size_t k = 0; k < positions; k += 3) right[k] = 0.0f - left[k];
    return right;
}

}  // namespace

int read_body_file(const char* reader, const char* path, const char* const* keys, float* const* fields, int n,
                   const float* standard)
{
    FILE* f = open_regular_file(path, "r");
    if (f == nullptr) {
        fprintf(stderr, "%s::init fopen %s FAILED\n", reader, path);
        return 0;
    }
    if (!small_enough(f, path, "as a missing file")) {
        fclose(f);
        return 0;
    }
    std::vector<bool> has(n, false);
    std::string format;
    for_each_line(f, [&](const char* line) {
        for (int i = 0; i < n; i++) {
            float tmp = 0;
            // The blank matches any run of white space, none included; the
            // number must follow the key, so a longer key is never taken for
            // a shorter one that it begins with.
            format = std::string(keys[i]) + " %f";
            if (sscanf(line, format.c_str(), &tmp) == 1) {
                double lo, hi;
                body_range(keys[i], lo, hi);
                if (take_value(path, keys[i], tmp, lo, hi)) {
                    *fields[i] = tmp;
                    has[i] = true;
                }
                break;
            }
        }
    });
    fclose(f);
    if (standard != nullptr) {
        std::string lacking;
        for (int i = 0; i < n; i++) {
            if (has[i]) continue;
            *fields[i] = standard[i];
            lacking += std::string(" ") + keys[i];
        }
        say_lacking(path, lacking, "the standard Nao's values");
    }
    return 1;
}

int NaoWalkParam::set(int Ptype, int Stype, const char* key, double& value, const char* dir)
{
    if (Ptype < 0 || Ptype > 3 || Stype != 0) {
        fprintf(stderr, "NaoWalkParam::set Ptype and Stype not defined\n");
        exit(0);
    }
    const std::string name = walk_file_name(Ptype, dir);
    FILE* f = open_regular_file(name.c_str(), "r");
    if (f == nullptr) {
        fprintf(stderr, "NaoWalkParam::init fopen %s FAILED\n", name.c_str());
        walk_files().erase(name);
        return 0;
    }
    int i = 0;
    while (i < kNumWalkKeys && strcmp(kWalkKeys[i].key, key) != 0) i++;
    walk_file_t& w = walk_files()[name];
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !same_file(w, st) || (i < kNumWalkKeys && w.asked[i]))
        read_walk_file(f, name, w);
    fclose(f);
    if (i < kNumWalkKeys) {
        w.asked[i] = true;
        if (w.has[i]) value = w.value[i];
    }
    return 1;
}

void NaoWalkParam::say_lacking_keys(int Ptype, const char* dir)
{
    const auto it = walk_files().find(walk_file_name(Ptype, dir));
    if (it == walk_files().end() || it->second.refused) return;
    std::string lacking;
    for (int i = 0; i < kNumWalkKeys; i++)
        if (!it->second.has[i]) lacking += std::string(" ") + kWalkKeys[i].key;
    say_lacking(it->first.c_str(), lacking, "their defaults");
}

void NaoParam::init(const char* dir, int Ptype_, int Stype_, bool separator)
{
    Ptype = Ptype_;
    Stype = Stype_;

    const std::string d(dir);
    const auto right_leg_standard = mirrored(kStandardLeftLeg, 18);
    const auto right_arm_standard = mirrored(kStandardLeftArm, 12);
    // Torso first: the limbs' absolute positions start from its position.
    base.init((d + "rsg_inputs/naobase_input.txt").c_str(), kStandardBase);
    left_leg.init((d + "rsg_inputs/naoleg_input_left.txt").c_str(), kStandardLeftLeg);
    right_leg.init((d + "rsg_inputs/naoleg_input_right.txt").c_str(), right_leg_standard.data());
    left_arm.init((d + "rsg_inputs/naoarm_input_left.txt").c_str(), kStandardLeftArm);
    right_arm.init((d + "rsg_inputs/naoarm_input_right.txt").c_str(), right_arm_standard.data());
    neck.init((d + "rsg_inputs/naoneck_input.txt").c_str(), kStandardNeck);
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
    NaoWalkParam::say_lacking_keys(Ptype, "./");
}

void NaoParam::write_rsg_files(const char* dir)
{
    NaoBase::write_base_file(dir);
    left_leg.write_file(dir);
    left_arm.write_file(dir);
    neck.write_file(dir);
}
