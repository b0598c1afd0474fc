/*
 * Reads the options of argv against a table of rows, each of the form name=value, where the row's
 * kind decides how the value is checked and where it is stored: text as given, a whole number held
 * within an int, a port from 1 to 65535, or a whole number followed by three real numbers in the
 * next arguments. parse_options stops at the first --help or at the first refused argument, its
 * reason written to err; read_command_line writes to std::cerr, and on --help prints the help and
 * ends the process.
 */
#include "runtime/command_line.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "runtime/server_link.h"

namespace {

// The whole text as a whole number: an optional sign, then digits and
// nothing else ("3abc", "7.9", "1e1" and " 3" are none). Beyond a long it is
// held at the long's ends.
bool whole_number(const char* text, long& n)
{
    // A lone sign leaves no digits and is refused.
    const char* digits = text + (*text == '+' || *text == '-' ? 1 : 0);
    if (*digits == '\0') return false;
    for (const char* c = digits; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    // Beyond a long, strtol gives LONG_MAX or LONG_MIN, the ends that the comment above names.
    n = std::strtol(text, nullptr, 10);
    return true;
}

// The whole text as a finite number in any form strtod reads.
bool real_number(const char* text, double& x)
{
    // A leading space is refused here, since strtod would skip it.
    if (*text == '\0' || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    x = std::strtod(text, &end);
    // The end check refuses trailing text ("2x"); isfinite refuses "inf", "nan" and values too
    // large for a double, such as "1e999".
    return *end == '\0' && std::isfinite(x);
}

void list_options(const char* program, const option_table& table, std::ostream& err)
{
    // Only the name after the last slash is shown: "/opt/team/agent" gives "agent".
    const char* slash = std::strrchr(program, '/');
    err << (slash ? slash + 1 : program) << " takes";
    for (std::size_t i = 0; i < table.size; ++i)
        err << (i == 0 ? " " : ", ") << table.rows[i].name << "=" << table.rows[i].form;
    err << " and --help";
}

const option_t* find_option(const option_table& table, const std::string& name)
{
    // The first row whose name equals the text before '=' exactly.
    for (std::size_t i = 0; i < table.size; ++i)
        if (name == table.rows[i].name) return &table.rows[i];
    return nullptr;
}

// Takes the value of option o from argv[i] (and, for OPTION_CALIBRATE, the
// three arguments after it, i advanced past them); false with the line said.
bool take_value(const option_t& o, const char* value, int argc, char* argv[], int& i, std::ostream& err)
{
    long n = 0;
    switch (o.kind) {
        case OPTION_TEXT:
            *o.text = value;
            return true;
        case OPTION_NUMBER:
        case OPTION_CALIBRATE:
            if (!whole_number(value, n)) {
                err << o.name << " needs a whole number: '" << value << "'" << std::endl;
                return false;
            }
            *o.number = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
            if (o.kind == OPTION_NUMBER) return true;
            // With "--cal=2 0.5 1 3" at i = 1, the three numbers are argv[2] to argv[4] and i ends
            // at 4, so the outer loop goes on after them.
            for (int k = 0; k < 3; ++k) {
                if (i + 1 >= argc) {
                    err << o.name << " needs three numbers after it: " << o.name << "=" << o.form
                        << std::endl;
                    return false;
                }
                const char* x = argv[++i];
                if (!real_number(x, o.numbers[k])) {
                    err << o.name << " needs three numbers after it: '" << x << "'" << std::endl;
                    return false;
                }
            }
            return true;
        case OPTION_PORT:
            // 0 and 65536 are refused; the value is checked as a long before it is narrowed.
            if (!whole_number(value, n) || n < 1 || n > 65535) {
                err << o.name << " needs a port number from 1 to 65535: '" << value << "'" << std::endl;
                return false;
            }
            *o.number = static_cast<int>(n);
            return true;
    }
    return false;
}

}  // namespace

options_result parse_options(int argc, char* argv[], const option_table& table, std::ostream& err)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") return OPTIONS_HELP;
        const std::size_t eq = arg.find('=');
        // Without '=', substr(0, npos) takes the whole argument as the name.
        const option_t* o = find_option(table, arg.substr(0, eq));
        if (o == nullptr) {
            // With others_allowed, an unknown argument, such as a plain word, is skipped and not
            // checked.
            if (table.others_allowed) continue;
            err << "unknown option '" << arg << "' (";
            list_options(argv[0], table, err);
            err << ")" << std::endl;
            return OPTIONS_REFUSED;
        }
        // "--num 3" as two words is "--num" without its value.
        if (eq == std::string::npos || eq + 1 == arg.size()) {
            err << o->name << " needs a value: " << o->name << "=" << o->form << std::endl;
            return OPTIONS_REFUSED;
        }
        // The value is read from argv itself, just after the '='.
        if (!take_value(*o, argv[i] + eq + 1, argc, argv, i, err)) return OPTIONS_REFUSED;
    }
    return OPTIONS_READ;
}

bool read_command_line(int argc, char* argv[], const option_table& table)
{
    switch (parse_options(argc, argv, table, std::cerr)) {
        case OPTIONS_HELP:
            PrintHelp();
            // std::exit ends the process here, so this case never reaches the next one.
            std::exit(0);
        case OPTIONS_REFUSED:
            return false;
        case OPTIONS_READ:
            break;
    }
    return true;
}
