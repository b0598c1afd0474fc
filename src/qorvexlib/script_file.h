#ifndef QORVEXLIB_SCRIPT_FILE_H
#define QORVEXLIB_SCRIPT_FILE_H

struct lua_State;

namespace qorvexlib {

// luaL_loadfile for a formation script: the same result, chunk and
// messages, but only a regular file is opened (open_regular_file), so that
// a pipe in the script's place fails at once, "cannot open <file>: not a
// regular file", where luaL_loadfile would wait for a writer, and a folder
// fails as "cannot open <file>: Is a directory". Raises no Lua error of its
// own beyond luaL_loadfile's (out of memory naming the chunk).
int loadScriptFile(lua_State* L, const char* file);

}  // namespace qorvexlib

#endif
