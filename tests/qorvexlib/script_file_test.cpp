// The formation scripts' loader: luaL_loadfile's chunks and messages for a
// regular file; a folder or a pipe in the script's place fails at once, as
// a missing script does, where luaL_loadfile waited for a pipe's writer.
#include "qorvexlib/script_file.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "qorvexlib/Strategy.h"
#include "qorvexlib/temp_dir.h"
#include "support/test_files.h"

namespace {

class ScriptFile : public ::testing::Test {
protected:
    ScriptFile() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~ScriptFile() override { lua_close(L); }

    // Status and message (or "chunk" for a function) of a loader.
    template <class Loader>
    std::string load(Loader loader, const std::string& file, int* status = nullptr)
    {
        const int top = lua_gettop(L);
        const int s = loader(L, file.c_str());
        if (status) *status = s;
        std::string out = lua_isfunction(L, -1) ? "chunk" : lua_tostring(L, -1);
        EXPECT_EQ(lua_gettop(L), top + 1);
        lua_settop(L, top);
        return out;
    }
    // What the chunk gives when run, or its error.
    std::string run(const std::string& file)
    {
        if (qorvexlib::loadScriptFile(L, file.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + e;
        }
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return out;
    }

    lua_State* L;
    TempDir tmp;
};

TEST_F(ScriptFile, ANonRegularFileFailsAtOnceAsAMissingOneDoes)
{
    const struct {
        StandIn in;
        const char* reason;
    } cases[] = {{StandIn::missing, "No such file or directory"},
                 {StandIn::folder, "Is a directory"},
                 {StandIn::fifo, "not a regular file"}};
    const std::string file = tmp.file("play.lua");
    for (const auto& c : cases) {
        ASSERT_TRUE(put_stand_in(file, c.in));
        HangGuard guard;
        int status = 0;
        EXPECT_EQ(load(qorvexlib::loadScriptFile, file, &status), "cannot open " + file + ": " + c.reason)
            << stand_in_name(c.in);
        EXPECT_EQ(status, LUA_ERRFILE) << stand_in_name(c.in);
    }
    // luaL_loadfile's own word for a missing file.
    ASSERT_TRUE(put_stand_in(file, StandIn::missing));
    EXPECT_EQ(load(luaL_loadfile, file), "cannot open " + file + ": No such file or directory");
}

// Lua text as luaL_loadfile takes it; compiled chunks are refused (Lua
// 5.1 runs them unchecked), and a byte-order mark is skipped.
TEST_F(ScriptFile, LoadsWhatLuaLoadfileLoads)
{
    // A compiled chunk, as string.dump writes it.
    std::string compiled;
    luaL_loadstring(L, "return 'compiled'");
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t n, void* ud) {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &compiled);
    lua_pop(L, 1);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"plain", "return 1 + 2\n"},
        {"empty", ""},
        {"shebang", "#!/usr/bin/lua\nreturn 'after the first line'\n"},
        {"shebang_only", "#!/usr/bin/lua"},
        // The line numbers of a message count the skipped first line.
        {"shebang_error", "#!/usr/bin/lua\nlocal x = 1\nerror('third line')\n"},
        {"syntax_error", "local x = \nreturn )\n"},
        {"long", "local t = {}\n" + std::string(9000, ' ') + "return 'past one buffer'\n"},
    };
    for (const auto& c : cases) {
        const std::string file = tmp.write(std::string(c.name) + ".lua", c.text);
        int ours = -1, theirs = -2;
        EXPECT_EQ(load(qorvexlib::loadScriptFile, file, &ours), load(luaL_loadfile, file, &theirs)) << c.name;
        EXPECT_EQ(ours, theirs) << c.name;
    }
    EXPECT_EQ(run(tmp.file("shebang.lua")), "after the first line");
    EXPECT_EQ(run(tmp.file("long.lua")), "past one buffer");
    const struct {
        const char* name;
        std::string text;
        const char* result;
    } ours[] = {
        {"compiled", compiled, nullptr},
        {"compiled_after_shebang", "#!/usr/bin/lua\n" + compiled, nullptr},
        {"compiled_after_mark", "\xEF\xBB\xBF" + compiled, nullptr},
        {"mark", "\xEF\xBB\xBFreturn 'after the mark'\n", "after the mark"},
        {"mark_and_shebang", "\xEF\xBB\xBF#!/usr/bin/lua\nreturn 'after both'\n", "after both"},
        {"mark_only", "\xEF\xBB\xBF", nullptr},
        {"half_a_mark", "\xEF\xBB", nullptr},
    };
    for (const auto& c : ours) {
        const std::string file = tmp.write(std::string(c.name) + ".lua", c.text);
        if (c.result) {
            EXPECT_EQ(run(file), c.result) << c.name;
        } else if (c.text.find(LUA_SIGNATURE) != std::string::npos) {
            EXPECT_EQ(run(file), "error: " + file + ": compiled code refused (only Lua text is taken)")
                << c.name;
        }
    }
    EXPECT_EQ(run(tmp.file("mark_only.lua")), "nil");
    EXPECT_EQ(run(tmp.file("half_a_mark.lua")).compare(0, 7, "error: "), 0);
    EXPECT_EQ(run(tmp.file("shebang_error.lua")),
              "error: " + tmp.file("shebang_error.lua") + ":3: third line");
}

// The formation's own load goes through it: a pipe for a script is a
// failed load, said in the formation's message.
TEST(FormationScriptFile, APipeForTheScriptIsAFailedLoad)
{
    TempDir tmp;
    qorvexlib::formation_t f;
    f.script = tmp.file("play.lua");
    ASSERT_TRUE(put_stand_in(f.script, StandIn::fifo));
    HangGuard guard;
    EXPECT_FALSE(f.interpolate(qorvexlib::vec2d(1, 2), ""));
    EXPECT_EQ(f.lua().errMsg(), "cannot open " + f.script + ": not a regular file");
}

// A module that require finds as a pipe fails at once too: looking for it
// must not open it and wait for a writer.
TEST(FormationScriptFile, APipeForAModuleIsAFailedRequire)
{
    TempDir tmp;
    qorvexlib::formation_t f;
    f.script = tmp.write("play.lua", "package.path = '" + tmp.dir() + "/?.lua' require('m')\n");
    ASSERT_TRUE(put_stand_in(tmp.file("m.lua"), StandIn::fifo));
    HangGuard guard;
    EXPECT_FALSE(f.interpolate(qorvexlib::vec2d(1, 2), ""));
    EXPECT_NE(f.lua().errMsg().find("cannot open " + tmp.file("m.lua") + ": not a regular file"),
              std::string::npos)
        << f.lua().errMsg();
}

}  // namespace
