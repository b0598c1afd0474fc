#include "qorvexlib/script_file.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/regular_file.h"

namespace qorvexlib {

namespace {

struct chunk_reader_t {
    FILE* f;
    bool extraline;  // the "#" first line skipped, given back as a line end
    char buf[LUAL_BUFFERSIZE];
};

const char* readChunk(lua_State*, void* ud, size_t* size)
{
    chunk_reader_t* r = static_cast<chunk_reader_t*>(ud);
    if (r->extraline) {
        r->extraline = false;
        *size = 1;
        return "\n";
    }
    if (std::feof(r->f)) return nullptr;
    *size = std::fread(r->buf, 1, sizeof(r->buf), r->f);
    return *size > 0 ? r->buf : nullptr;
}

}  // namespace

int loadScriptFile(lua_State* L, const char* file)
{
    const int name = lua_gettop(L) + 1;
    lua_pushfstring(L, "@%s", file);
    chunk_reader_t r;
    r.f = open_regular_file(file, "r");
    if (!r.f) {
        const int err = errno;
        lua_pushfstring(L, "cannot open %s: %s", file, open_failure_text(err));
        lua_remove(L, name);
        return LUA_ERRFILE;
    }
    // As luaL_loadfile: a first line starting with "#" is skipped (its line
    // end kept, so that line numbers hold); a compiled chunk is read as it is.
    r.extraline = false;
    int c = std::getc(r.f);
    if (c == '#') {
        r.extraline = true;
        while ((c = std::getc(r.f)) != EOF && c != '\n') {
        }
        if (c == '\n') c = std::getc(r.f);
    }
    if (c == LUA_SIGNATURE[0]) r.extraline = false;
    std::ungetc(c, r.f);
    const int status = lua_load(L, &readChunk, &r, lua_tostring(L, -1));
    const int failed = std::ferror(r.f);
    const int err = errno;
    std::fclose(r.f);
    if (failed) {
        lua_settop(L, name);
        lua_pushfstring(L, "cannot read %s: %s", file, std::strerror(err));
        lua_remove(L, name);
        return LUA_ERRFILE;
    }
    lua_remove(L, name);
    return status;
}

}  // namespace qorvexlib
