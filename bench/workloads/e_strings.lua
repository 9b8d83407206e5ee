local c = 0
for r = 1, @R@ do
  c = 0
  local s = ""
  for i = 1, 100 do
    s = s .. "abcdefghij"
    local t = s
    if t == s then c = c + #t end
  end
end
print(c)
