-- (i) words: a text of forty lines, each joined from words of a list of
-- twenty; every word is counted in a table of the distinct words, looked
-- up one by one, then the table is sorted by its words.  yb15's BASIC has
-- no function that cuts a string into pieces, so the text is made and
-- counted a word at a time, here too.  Each word of the list is above the
-- one before it letter by letter (yb15 compares strings element by element).
local v = {"adb", "bec", "cfd", "dge", "ehf", "figk", "gjhl", "hkim", "iljn", "jmko",
           "knlpm", "lomqn", "mpnro", "nqosp", "orptq", "psqurv", "qtrvsw", "ruswtx", "svtxuy", "twuyvz"}
local t, n, c = {}, {}, 0
for r = 1, @R@ do
  c = 0
  local d = 0
  for l = 1, 40 do
    -- line l has four to eight words
    local x = ""
    for j = 1, 4 + l % 5 do
      local w = v[(l * 7 + j * 11 + l * j) % 20 + 1]
      if j > 1 then x = x .. " " end
      x = x .. w
      -- look the word up; one not in the table yet goes at its end
      local p = 1
      while p <= d and t[p] ~= w do p = p + 1 end
      if p > d then d = p t[p] = w n[p] = 0 end
      n[p] = n[p] + 1
    end
    c = c + #x
  end
  -- insertion sort of the table by its words, the counts moving along
  for i = 2, d do
    local w, k, j = t[i], n[i], i - 1
    while j >= 1 and t[j] > w do
      t[j + 1] = t[j] n[j + 1] = n[j] j = j - 1
    end
    t[j + 1] = w n[j + 1] = k
  end
  for i = 1, d do c = c + i * n[i] + #t[i] end
end
print(c)
