-- (h) a game board: generations of a cellular automaton on a 16 by 16
-- board inside a border of empty cells; each cell looks at its eight
-- neighbours
local b, n, c = {}, {}, 0
for i = 1, 18 do b[i] = {} n[i] = {} end
for r = 1, @R@ do
  c = 0
  -- set the board up: a fixed scatter of live cells inside the border
  for i = 1, 18 do local bi = b[i] for j = 1, 18 do bi[j] = 0 end end
  for i = 2, 17 do
    local bi = b[i]
    for j = 2, 17 do
      local v = i * 37 + j * 91 + i * j
      if v % 7 < 3 then bi[j] = 1 else bi[j] = 0 end
    end
  end
  for g = 1, 4 do
    -- the next generation: born with three neighbours, kept with two or three
    for i = 2, 17 do
      local up, bi, down, ni = b[i - 1], b[i], b[i + 1], n[i]
      for j = 2, 17 do
        local k = up[j - 1] + up[j] + up[j + 1] + bi[j - 1]
        k = k + bi[j + 1] + down[j - 1] + down[j] + down[j + 1]
        local x = 0
        if k == 3 then x = 1 end
        if k == 2 then x = bi[j] end
        ni[j] = x
      end
    end
    -- copy it onto the board and count the live cells
    local l = 0
    for i = 2, 17 do
      local bi, ni = b[i], n[i]
      for j = 2, 17 do bi[j] = ni[j] l = l + ni[j] end
    end
    c = c + l * g
  end
  -- weigh the final board by the positions of its live cells
  for i = 2, 17 do
    local bi = b[i]
    for j = 2, 17 do
      if bi[j] == 1 then c = c + i * 18 + j end
    end
  end
end
print(c)
