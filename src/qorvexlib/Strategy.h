#ifndef QORVEXLIB_STRATEGY_H
#define QORVEXLIB_STRATEGY_H

#include <string>
#include <vector>

#include "qorvexlib/formation.h"
#include "qorvexlib/math.h"
#include "qorvexlib/script_cache.h"

namespace qorvexlib {

// Strategies are written for BLUE; RED is looked up through the field centre.
enum Side : unsigned char { NONE = 0, BLUE = 1, RED = 2 };

// A list of formations read from an XML file; gives every player a target
// position as a function of the ball position.
class Strategy {
public:
    std::vector<formation_t> m_formations;  // file order
    std::string m_prefix;                   // directory the scripts are resolved in
    // The compiled scripts of interpolate; a copy of the strategy compiles
    // its own.
    mutable ScriptCache m_scripts;
    // Values the last successful load refused (below).
    int m_refused;

    Strategy();
    virtual ~Strategy();

    // Replaces everything on success; a false result changes nothing. A
    // missing or non-numeric attribute leaves 0; so does a value refused: one
    // that is not finite, or a player's place off the 30 m by 20 m field
    // (|x| over 15, |y| over 10), each reported in one line naming the file,
    // the formation, the element and the attribute.
    bool load(const std::string& file);
    int refused() const { return m_refused; }
    bool save(const std::string& file);

    // First formation, in list order, whose ball area holds ball.
    bool fetchFormation(const vec2d& ball, formation_t& out) const;
    // The formation for ball with its script applied, for the given side.
    // The script runs in the strategy's compiled copy of it (m_scripts), on
    // out, with the result of a run in out's own state; a failure of the
    // script leaves its message in out's Lua interface (empty for a ball
    // outside every formation).
    bool interpolate(const vec2d& ball, Side side, formation_t& out) const;

    void addFormation(const formation_t& f);
    void clear();

    const std::string& prefix() const { return m_prefix; }
    const std::vector<formation_t>& formations() const { return m_formations; }
    void setPrefix(const std::string& p) { m_prefix = p; }

    // The prefixes are not compared.
    bool operator==(const Strategy& o) const;
    bool operator!=(const Strategy& o) const { return !(*this == o); }
};

}  // namespace qorvexlib

#endif
