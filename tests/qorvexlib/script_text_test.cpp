// A formation script, and every chunk it loads, is taken as Lua text
// only: Lua 5.1 runs compiled code unchecked. A byte-order mark before the
// text is skipped.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "qorvexlib/Strategy.h"
#include "qorvexlib/temp_dir.h"

using qorvexlib::formation_t;
using qorvexlib::Strategy;
using qorvexlib::vec2d;

namespace {

// The chunk of the text, compiled, as lua_dump writes it.
std::string compiledChunk(const std::string& text)
{
    // Each call uses a fresh state and closes it before returning, so the dump holds only the one
    // chunk compiled from the text. If the text does not compile, out stays empty and "" is
    // returned.
    lua_State* L = luaL_newstate();
    std::string out;
    if (luaL_loadstring(L, text.c_str()) == 0)
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t n, void* ud) {
                // lua_dump hands the compiled chunk over in pieces, in order. Appending each piece
                // to the string given as ud joins them into the whole chunk, and returning 0 lets
                // the dump go on.
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &out);
    lua_close(L);
    return out;
}

// The ball area runs from (-100, -100) with l and w of 200, so it holds the lookup ball (1, 0).
// Its one player starts at (3, 4), so a script's write of 9 to playerX_0 shows in players[0].x.
const char* const kStrategy = R"(<strategy><formation script="s.lua">
  <ball x="0" y="0"/><ballArea x="-100" y="-100" l="200" w="200"/>
  <players><player x="3" y="4"/></players></formation></strategy>)";

// Every refused case must find this text somewhere in the error message, after the prefix that
// names the source.
const char* const kRefused = "compiled code refused (only Lua text is taken)";

}  // namespace

TEST(ScriptText, CompiledCodeIsRefusedWhereverTheScriptLoadsIt)
{
    // A run is told apart from a refusal by players[0].x becoming 9. The trailing "return {}"
    // gives require a value to keep.
    const std::string module = "formation.playerX_0 = 9 return {}\n";
    const struct {
        const char* what;
        std::string script;   // "DIR" stands for the folder of the files
        const char* refused;  // the message's start; null: runs
    } cases[] = {
        {"the script itself", compiledChunk(module), "DIR/s.lua: "},
        {"the script itself, after a byte-order mark", "\xEF\xBB\xBF" + compiledChunk(module), "DIR/s.lua: "},
        {"loadstring",
         "local f, why = loadstring(string.dump(function() formation.playerX_0 = 9 end))\n"
         "if f then f() else error(why, 0) end\n",
         "[string]: "},
        {"loadstring, named",
         "local f, why = loadstring(string.dump(function() end), '=dumped')\n"
         "if f then f() formation.playerX_0 = 9 else error(why, 0) end\n",
         "dumped: "},
        {"load",
         "local d = string.dump(function() formation.playerX_0 = 9 end)\n"
         "local f, why = load(function() local x = d d = nil return x end, '=pieces')\n"
         "if f then f() else error(why, 0) end\n",
         "pieces: "},
        {"loadfile", "local f, why = loadfile('DIR/m.luac') if f then f() else error(why, 0) end\n",
         "DIR/m.luac: "},
        {"dofile", "dofile('DIR/m.luac')\n", "DIR/m.luac: "},
        {"require", "package.path = 'DIR/?.luac' require('m')\n", "error loading module 'm'"},
        // The same ways, with text.
        {"loadstring, text", "loadstring('formation.playerX_0 = 9')()\n", nullptr},
        {"load, text",
         "local d = 'formation.playerX_0 = 9'\n"
         "load(function() local x = d d = nil return x end)()\n",
         nullptr},
        {"loadfile, text", "loadfile('DIR/m.lua')()\n", nullptr},
        {"dofile, text", "dofile('DIR/m.lua')\n", nullptr},
        {"require, text", "package.path = 'DIR/?.lua' require('m')\n", nullptr},
    };
    // Each case gets its own TempDir, so no file written for one case is seen by the next.
    for (const auto& c : cases) {
        TempDir tmp;
        // Puts the case's real folder in place of each "DIR", both in the script and in the
        // expected message prefix.
        auto dir = [&tmp](std::string s) {
            for (size_t at = s.find("DIR"); at != std::string::npos; at = s.find("DIR", at))
                s.replace(at, 3, tmp.dir());
            return s;
        };
        // m.luac holds the compiled module and m.lua the same module as text, so the loadfile,
        // dofile and require cases each find the form they ask for.
        tmp.write("s.lua", dir(c.script));
        tmp.write("m.luac", compiledChunk(module));
        tmp.write("m.lua", module);
        Strategy s;
        s.m_scripts.settle_time = 0;
        ASSERT_TRUE(s.load(tmp.write("s.xml", kStrategy)));
        formation_t out;
        // The formation's own state and the strategy's compiled script alike.
        formation_t own;
        own.players = {vec2d(3, 4)};
        own.script = "s.lua";
        // The strategy's lookup resolves s.lua through the prefix taken from s.xml's folder; the
        // formation's own interpolate is given that folder directly.
        const bool ran[] = {s.interpolate(vec2d(1, 0), qorvexlib::BLUE, out),
                            own.interpolate(vec2d(1, 0), tmp.dir())};
        const formation_t* results[] = {&out, &own};
        for (int i = 0; i < 2; ++i) {
            const std::string& why = results[i]->lua().errMsg();
            if (c.refused) {
                EXPECT_FALSE(ran[i]) << c.what << " " << i;
                // A find result of 0 means the message starts with the source name, for example
                // the real folder followed by "/s.lua: ".
                EXPECT_EQ(why.find(dir(c.refused)), 0u) << c.what << " " << i << ": " << why;
                EXPECT_NE(why.find(kRefused), std::string::npos) << c.what << " " << i << ": " << why;
            } else {
                EXPECT_TRUE(ran[i]) << c.what << " " << i << ": " << why;
                // An x of 9 proves the module's assignment ran in this formation's state.
                EXPECT_EQ(results[i]->players[0].x, 9.0) << c.what << " " << i;
            }
        }
    }
}

// The shipped script saved with a byte-order mark, as some editors save
// it, gives the places it gives without.
TEST(ScriptText, TheShippedScriptWithAByteOrderMarkGivesTheSamePlaces)
{
    Strategy plain;
    ASSERT_TRUE(plain.load("strategies/marvessa/common.xml"));
    TempDir tmp;
    // common.xml is copied unchanged; only play.lua gets the mark, so any difference in places
    // comes from the mark alone.
    tmp.write("common.xml", fileText("strategies/marvessa/common.xml"));
    tmp.write("play.lua", "\xEF\xBB\xBF" + fileText("strategies/marvessa/play.lua"));
    Strategy marked;
    ASSERT_TRUE(marked.load(tmp.file("common.xml")));
    // The steps are exact in binary, so the loops reach both ends. They give 9 x values (-14,
    // -10.5, …, 14) and 5 y values (-9, -4.5, 0, 4.5, 9), 45 ball positions in all.
    for (double x = -14.0; x <= 14.0; x += 3.5)
        for (double y = -9.0; y <= 9.0; y += 4.5) {
            formation_t a, b;
            ASSERT_TRUE(plain.interpolate(vec2d(x, y), qorvexlib::BLUE, a));
            ASSERT_TRUE(marked.interpolate(vec2d(x, y), qorvexlib::BLUE, b)) << b.lua().errMsg();
            EXPECT_EQ(a.players.size(), b.players.size());
            for (size_t i = 0; i < a.players.size(); ++i)
                EXPECT_EQ(a.players[i], b.players[i]) << x << " " << y;
        }
}
