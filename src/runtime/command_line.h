// The command lines of the agent programs, one parser for all of them: each
// program lists its options in a table. An option is matched by its whole
// name up to the "=", its value is checked before anything connects, and
// whatever the table does not know is refused: a player started with a
// mistyped option must not join the game as some other player.
#ifndef BREVANE_RUNTIME_COMMAND_LINE_H
#define BREVANE_RUNTIME_COMMAND_LINE_H

#include <cstddef>
#include <ostream>
#include <string>

enum option_kind {
    OPTION_TEXT,       // --name=TEXT, not empty
    OPTION_NUMBER,     // --name=N, a whole number; beyond an int held at its ends
    OPTION_PORT,       // --name=N, a whole number from 1 to 65535
    OPTION_CALIBRATE,  // --name=N (a whole number), then three numbers, arguments of their own
};

struct option_t {
    const char* name;  // "--num"
    const char* form;  // how its value is shown: "N", "IP", "ID X Y Z"
    option_kind kind;
    std::string* text;  // OPTION_TEXT
    int* number;        // the other kinds
    double* numbers;    // OPTION_CALIBRATE: the three numbers after it
};

struct option_table {
    const option_t* rows;
    std::size_t size;
    // Arguments that are none of the table's are left to the caller (a
    // program with options of its own) instead of being refused.
    bool others_allowed;
};

enum options_result {
    OPTIONS_READ,     // every argument taken
    OPTIONS_HELP,     // --help came before any fault
    OPTIONS_REFUSED,  // one line on err names the first fault
};

// Reads argv[1] onwards in order; the first "--help" or fault decides.
// Values of options given twice: the last counts. Values of arguments
// before a fault may already be set.
options_result parse_options(int argc, char* argv[], const option_table& table, std::ostream& err);

// parse_options for a program's own command line: "--help" prints the
// usage text and ends the program with status 0; false when refused (the
// line is on standard error).
bool read_command_line(int argc, char* argv[], const option_table& table);

#endif
