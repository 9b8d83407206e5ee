/* luahost: runs one Lua file as lua5.4 does, with one host function of its
   own, mix(a, b) = (a * 31 + b) % 1000 of two integers, registered as a C
   function.  The lua row of the host-function workload of run.sh
   (workloads/j_hostcall.lua) runs under it.

     luahost program.lua

   The exit code is 0 when the file ran to its end, 1 otherwise (the
   message goes to standard error). */
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#include <stdio.h>

static int mix(lua_State* L)
{
    lua_Integer a = luaL_checkinteger(L, 1);
    lua_Integer b = luaL_checkinteger(L, 2);
    lua_pushinteger(L, (a * 31 + b) % 1000);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: luahost program.lua\n");
        return 1;
    }
    lua_State* L = luaL_newstate();
    if (!L) {
        fprintf(stderr, "luahost: no memory for Lua\n");
        return 1;
    }
    luaL_openlibs(L);
    lua_register(L, "mix", mix);
    int failed = luaL_dofile(L, argv[1]) != LUA_OK;
    if (failed)
        fprintf(stderr, "luahost: %s\n", lua_tostring(L, -1));
    lua_close(L);
    return failed;
}
