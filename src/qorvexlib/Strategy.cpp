#include "qorvexlib/Strategy.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>

#include <boost/filesystem/path.hpp>

#include "fileio/regular_file.h"

namespace qorvexlib {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Half the field's length and width: a player's place lies within.
const double kHalfLength = 15.0;
const double kHalfWidth = 10.0;

// The numeric attributes of one file's formations. A missing or
// non-numeric attribute leaves 0, and so does a value refused: one that is
// not finite, or beyond limit (a place off the field). Each refusal is one
// line naming where the value was.
struct attr_reader_t {
    const std::string& file;
    int formation = 0;  // counted from 1
    int refused = 0;

    double operator()(const XMLElement* e, const char* name, double limit = HUGE_VAL, int player = 0)
    {
        double v = 0.0;
        e->QueryDoubleAttribute(name, &v);
        if (std::isfinite(v) && std::fabs(v) <= limit) return v;
        ++refused;
        std::string where = e->Name();
        if (player > 0) where += " " + std::to_string(player);
        std::fprintf(stderr, "Strategy::load %s: formation %d %s %s=\"%s\" refused (%s), taken as 0\n",
                     file.c_str(), formation, where.c_str(), name, e->Attribute(name),
                     std::isfinite(v) ? "off the field" : "not a finite number");
        return 0.0;
    }
};

std::string parentDir(const std::string& file)
{
    return boost::filesystem::path(file).parent_path().string();
}

}  // namespace

Strategy::Strategy() : m_prefix("."), m_refused(0) {}

Strategy::~Strategy() {}

bool Strategy::load(const std::string& file)
{
    // Opened here, not by the XML library: a pipe in the file's place must
    // fail at once, as a missing file does, not wait for a writer.
    FILE* in = open_regular_file(file.c_str(), "rb");
    if (!in) return false;
    XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError loaded = doc.LoadFile(in);
    std::fclose(in);
    if (loaded != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* strategy = doc.FirstChildElement("strategy");
    if (!strategy) return false;

    std::vector<formation_t> read;
    attr_reader_t attr{file};
    for (const XMLElement* fe = strategy->FirstChildElement("formation"); fe;
         fe = fe->NextSiblingElement("formation")) {
        const XMLElement* be = fe->FirstChildElement("ball");
        const XMLElement* ae = fe->FirstChildElement("ballArea");
        const XMLElement* pe = fe->FirstChildElement("players");
        const char* script = fe->Attribute("script");
        if (!be || !ae || !pe || !script) return false;
        ++attr.formation;

        read.emplace_back();
        formation_t& f = read.back();
        f.script = script;
        f.ball = vec2d(attr(be, "x"), attr(be, "y"));
        f.ballArea.origin = vec2d(attr(ae, "x"), attr(ae, "y"));
        f.ballArea.size = vec2d(attr(ae, "l"), attr(ae, "w"));
        for (const XMLElement* p = pe->FirstChildElement("player"); p; p = p->NextSiblingElement("player")) {
            const int n = static_cast<int>(f.players.size()) + 1;
            const double x = attr(p, "x", kHalfLength, n);
            f.players.push_back(vec2d(x, attr(p, "y", kHalfWidth, n)));
        }
    }

    // Swapping keeps every formation object where it is, so their Lua
    // bindings stay valid.
    m_formations.swap(read);
    m_prefix = parentDir(file);
    m_refused = attr.refused;
    return true;
}

bool Strategy::save(const std::string& file)
{
    XMLDocument doc;
    XMLElement* strategy = doc.NewElement("strategy");
    doc.InsertEndChild(strategy);
    for (const formation_t& f : m_formations) {
        XMLElement* fe = doc.NewElement("formation");
        fe->SetAttribute("script", f.script.c_str());
        strategy->InsertEndChild(fe);

        XMLElement* be = doc.NewElement("ball");
        be->SetAttribute("x", f.ball.x);
        be->SetAttribute("y", f.ball.y);
        fe->InsertEndChild(be);

        XMLElement* ae = doc.NewElement("ballArea");
        ae->SetAttribute("x", f.ballArea.origin.x);
        ae->SetAttribute("y", f.ballArea.origin.y);
        ae->SetAttribute("l", f.ballArea.size.x);
        ae->SetAttribute("w", f.ballArea.size.y);
        fe->InsertEndChild(ae);

        XMLElement* pe = doc.NewElement("players");
        fe->InsertEndChild(pe);
        for (const vec2d& p : f.players) {
            XMLElement* e = doc.NewElement("player");
            e->SetAttribute("x", p.x);
            e->SetAttribute("y", p.y);
            pe->InsertEndChild(e);
        }
    }
    FILE* out = open_regular_file(file.c_str(), "w");
    if (!out) return false;
    const bool saved =
        doc.SaveFile(out, false) == tinyxml2::XML_SUCCESS && std::fflush(out) == 0 && !std::ferror(out);
    if (std::fclose(out) != 0 || !saved) return false;
    m_prefix = parentDir(file);
    return true;
}

bool Strategy::fetchFormation(const vec2d& ball, formation_t& out) const
{
    for (const formation_t& f : m_formations) {
        if (isIn(ball, f.ballArea)) {
            out = f;
            return true;
        }
    }
    return false;
}

bool Strategy::interpolate(const vec2d& ball, Side side, formation_t& out) const
{
    vec2d b = ball;
    if (side == RED) b = vec2d(-ball.x, -ball.y);
    // A message left from an earlier query must not pass for this one's.
    out.m_lua.m_errMsg.clear();
    if (!fetchFormation(b, out)) return false;
    if (!m_scripts.run(m_prefix, out.script, b, out)) return false;
    if (side == RED) out.revert();
    return true;
}

void Strategy::addFormation(const formation_t& f) { m_formations.push_back(f); }

void Strategy::clear() { m_formations.clear(); }

bool Strategy::operator==(const Strategy& o) const
{
    if (m_formations.size() != o.m_formations.size()) return false;
    for (size_t i = 0; i < m_formations.size(); ++i)
        if (m_formations[i] != o.m_formations[i]) return false;
    return true;
}

}  // namespace qorvexlib
