local a, b, s = {}, {}, 0
for i = 1, 50 do b[i] = {} end
for r = 1, @R@ do
  s = 0
  for i = 1, 1000 do a[i] = i end
  for i = 1, 50 do local bi = b[i] for j = 1, 50 do bi[j] = i + j end end
  for i = 1, 1000 do s = s + a[i] end
  for i = 1, 50 do local bi = b[i] for j = 1, 50 do s = s + bi[j] end end
end
print(s)
