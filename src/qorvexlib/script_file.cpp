#include "qorvexlib/script_file.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "fileio/regular_file.h"
#include "qorvexlib/lua_budget.h"

namespace qorvexlib {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

struct chunk_reader_t {
    FILE* f;
    bool extraline;  // the "#" first line skipped, given back as a line end
    char head[3];    // read ahead, given before the rest of the file
    size_t nhead;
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
    if (r->nhead > 0) {
        *size = r->nhead;
        r->nhead = 0;
        return r->head;
    }
    if (std::feof(r->f)) return nullptr;
    *size = std::fread(r->buf, 1, sizeof(r->buf), r->f);
    return *size > 0 ? r->buf : nullptr;
}

// The next character of the file, kept to be read again; EOF at its end.
int peek(chunk_reader_t& r)
{
    if (r.nhead == 0) {
        const int c = std::getc(r.f);
        if (c == EOF) return EOF;
        r.head[0] = static_cast<char>(c);
        r.nhead = 1;
    }
    return static_cast<unsigned char>(r.head[0]);
}

// Drops a "#" first line, its line end given back by the reader.
void skipFirstLine(chunk_reader_t& r)
{
    const char* end = static_cast<const char*>(std::memchr(r.head, '\n', r.nhead));
    r.extraline = true;
    if (end) {
        r.nhead -= static_cast<size_t>(end + 1 - r.head);
        std::memmove(r.head, end + 1, r.nhead);
        return;
    }
    r.nhead = 0;
    int c = 0;
    while ((c = std::getc(r.f)) != EOF && c != '\n') {
    }
}

// The name of a chunk in a message, as Lua shows it.
const char* shownName(lua_State* L, const char* chunkname)
{
    if (*chunkname == '@' || *chunkname == '=') return chunkname + 1;
    return lua_pushfstring(L, "[string \"%s\"]", chunkname);
}

int compiledRefused(lua_State* L, const char* chunkname)
{
    lua_pushfstring(L, "%s: compiled code refused (only Lua text is taken)", shownName(L, chunkname));
    return LUA_ERRSYNTAX;
}

bool compiled(const char* text, size_t size) { return size > 0 && text[0] == LUA_SIGNATURE[0]; }

// As loadstring and loadfile: the function, or nil and the message.
int loaded(lua_State* L, int status)
{
    raiseIfStopped(L);
    if (status == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int loadstringText(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkname = luaL_optstring(L, 2, "=[string]");
    if (compiled(text, size)) return loaded(L, compiledRefused(L, chunkname));
    return loaded(L, luaL_loadbuffer(L, text, size, luaL_optstring(L, 2, text)));
}

// load's reader: the pieces that the function (stack index 1) returns, in
// stack slot 3; the first one must not begin a compiled chunk.
const char* readPieces(lua_State* L, void* ud, size_t* size)
{
    bool& first = *static_cast<bool*>(ud);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    const char* piece = lua_tolstring(L, 3, size);
    if (first && *size > 0) {
        first = false;
        if (compiled(piece, *size)) {
            compiledRefused(L, lua_tostring(L, 2));
            lua_error(L);
        }
    }
    return piece;
}

int loadText(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkname = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 3);
    lua_pushstring(L, chunkname);
    lua_replace(L, 2);
    bool first = true;
    return loaded(L, lua_load(L, &readPieces, &first, chunkname));
}

int loadfileText(lua_State* L) { return loaded(L, loadScriptFile(L, luaL_checkstring(L, 1))); }

int dofileText(lua_State* L)
{
    const char* file = luaL_checkstring(L, 1);
    const int n = lua_gettop(L);
    if (loadScriptFile(L, file) != 0) lua_error(L);
    raiseIfStopped(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - n;
}

// require's loader of Lua files: the first of package.path's templates
// (package is upvalue 1) that names a readable file, with "?" the module's
// name, its dots made slashes.
int loadModuleText(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    const char* path = lua_tostring(L, 2);
    if (!path) return luaL_error(L, "'package.path' must be a string");
    const char* file = luaL_gsub(L, name, ".", LUA_DIRSEP);  // 3
    lua_pushliteral(L, "");                                  // 4: the files tried
    while (*path) {
        if (*path == *LUA_PATHSEP) {
            ++path;
            continue;
        }
        const char* end = std::strchr(path, *LUA_PATHSEP);
        if (!end) end = path + std::strlen(path);
        lua_pushlstring(L, path, static_cast<size_t>(end - path));
        const char* candidate = luaL_gsub(L, lua_tostring(L, 5), LUA_PATH_MARK, file);
        lua_remove(L, 5);
        path = end;
        // Looked at, not opened: opening a pipe would wait for a writer.
        // The loader then refuses whatever is not a regular file.
        if (access(candidate, R_OK) == 0) {
            if (loadScriptFile(L, candidate) != 0)
                return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, candidate,
                                  lua_tostring(L, -1));
            raiseIfStopped(L);
            return 1;
        }
        lua_pushfstring(L, "\n\tno file '%s'", candidate);
        lua_remove(L, 5);
        lua_concat(L, 2);
    }
    return 1;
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
    // A byte-order mark is skipped (editors write one); then, as
    // luaL_loadfile, a first line starting with "#" (its line end kept, so
    // that line numbers hold).
    r.extraline = false;
    r.nhead = std::fread(r.head, 1, sizeof r.head, r.f);
    if (r.nhead == sizeof r.head && std::memcmp(r.head, kByteOrderMark, sizeof r.head) == 0) r.nhead = 0;
    if (peek(r) == '#') skipFirstLine(r);
    const int status = peek(r) == LUA_SIGNATURE[0] ? compiledRefused(L, lua_tostring(L, name))
                                                   : lua_load(L, &readChunk, &r, lua_tostring(L, name));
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

void takeTextOnly(lua_State* L)
{
    static const luaL_Reg loaders[] = {{"loadstring", &loadstringText},
                                       {"load", &loadText},
                                       {"loadfile", &loadfileText},
                                       {"dofile", &dofileText}};
    for (const luaL_Reg& f : loaders) {
        lua_pushcfunction(L, f.func);
        lua_setglobal(L, f.name);
    }
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_pushcclosure(L, &loadModuleText, 1);
        lua_rawseti(L, -2, 2);
    }
    lua_pop(L, 2);
}

}  // namespace qorvexlib
