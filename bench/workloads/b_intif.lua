local c = 0
for r = 1, @R@ do
  c = 0
  for i = 1, 3000 do
    if i - (i // 3) * 3 == 0 then c = c + 1 else c = c + 2 end
  end
end
print(c)
