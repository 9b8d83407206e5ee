local f, c = {}, 0
for r = 1, @R@ do
  c = 0
  for i = 1, 8191 do f[i] = 1 end
  for i = 2, 8191 do
    if f[i] == 1 then
      c = c + 1
      for k = i + i, 8191, i do f[k] = 0 end
    end
  end
end
print(c)
