-- (j) host calls: the inner loop calls a function of the host a thousand
-- times and adds up its results.  mix is not Lua's: bench/luahost.c, a C
-- host of Lua 5.4, registers it as a C function (lua_register) and runs
-- this file.  mix(a, b) is (a * 31 + b) % 1000.
local c = 0
for r = 1, @R@ do
  c = 0
  for i = 1, 100 do
    for k = 1, 10 do
      c = c + mix(i, k)
    end
  end
end
print(c)
