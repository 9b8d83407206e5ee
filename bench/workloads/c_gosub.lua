local c = 0
local function sub() c = c + 2 end
for r = 1, @R@ do c = 0 for i = 1, 1000 do sub() end end
print(c)
