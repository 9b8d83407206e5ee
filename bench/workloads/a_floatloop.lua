local s = 0
for j = 1, @R@ do s = 0 for i = 1, 1000 do s = s + i * 0.5 end end
print(string.format("%g", s))
