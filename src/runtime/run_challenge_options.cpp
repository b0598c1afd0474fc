/*
 * Holds the run-challenge program's settings and reads them from its command line. kOptions ties
 * each option to the variable it sets, ReadOptions hands that table to read_command_line with
 * unknown arguments refused, and reset_options puts every setting back to the values the
 * definitions give, including the shared gPort, gHost and player_number.
 */
#include <string>

#include "runtime/command_line.h"
#include "runtime/run_challenge.h"
#include "runtime/server_link.h"

namespace run {

std::string gTeam = "Qorvex-SIM";
int penalty_player = 0;
int llc_player_number = 0;
int side_number = 0;
int ite_number = 0;
int calibrate_id = 0;
double calibrate_val[3] = {0, 0, 0};

void reset_options()
{
    gPort = 3100;
    gHost = "127.0.0.1";
    player_number = 2;
    gTeam = "Qorvex-SIM";
    penalty_player = llc_player_number = side_number = ite_number = calibrate_id = 0;
    calibrate_val[0] = calibrate_val[1] = calibrate_val[2] = 0;
}

namespace {

// One row per option; each row leaves null the pointers its kind does not use. --calibrate writes
// its ID to calibrate_id and the three arguments after it to calibrate_val.
const option_t kOptions[] = {
    {"--host", "IP", OPTION_TEXT, &gHost, nullptr, nullptr},
    {"--port", "N", OPTION_PORT, nullptr, &gPort, nullptr},
    {"--team", "NAME", OPTION_TEXT, &gTeam, nullptr, nullptr},
    {"--num", "N", OPTION_NUMBER, nullptr, &player_number, nullptr},
    {"--pen", "N", OPTION_NUMBER, nullptr, &penalty_player, nullptr},
    {"--llc", "N", OPTION_NUMBER, nullptr, &llc_player_number, nullptr},
    {"--side", "N", OPTION_NUMBER, nullptr, &side_number, nullptr},
    {"--ite", "N", OPTION_NUMBER, nullptr, &ite_number, nullptr},
    {"--calibrate", "ID X Y Z", OPTION_CALIBRATE, nullptr, &calibrate_id, calibrate_val},
};

}  // namespace

bool ReadOptions(int argc, char* argv[])
{
    // The row count comes from the array itself, so a row added to kOptions is read with no other
    // change.
    return read_command_line(argc, argv, {kOptions, sizeof(kOptions) / sizeof(kOptions[0]), false});
}

}  // namespace run
