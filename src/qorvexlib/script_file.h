#ifndef QORVEXLIB_SCRIPT_FILE_H
#define QORVEXLIB_SCRIPT_FILE_H

struct lua_State;

namespace qorvexlib {

// luaL_loadfile for a formation script: the same result, chunk and
// messages, but only a regular file is opened (open_regular_file), so that
// a pipe in the script's place fails at once, "cannot open <file>: not a
// regular file", where luaL_loadfile would wait for a writer, and a folder
// fails as "cannot open <file>: Is a directory"; a UTF-8 byte-order mark
// at its start is skipped; and only Lua text is taken: a compiled chunk
// fails, "<file>: compiled code refused (only Lua text is taken)". Raises
// no Lua error of its own beyond luaL_loadfile's (out of memory naming the
// chunk).
int loadScriptFile(lua_State* L, const char* file);

// Replaces loadstring, load, loadfile, dofile and require's loader of Lua
// files in the state's opened libraries by ones that take Lua text only,
// as loadScriptFile does (loadfile and dofile then need a file name: they
// do not read standard input).
void takeTextOnly(lua_State* L);

}  // namespace qorvexlib

#endif
