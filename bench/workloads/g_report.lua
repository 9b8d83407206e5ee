-- (g) a report generator: ten small functions format numbers as text, pad
-- and join them into report lines, read them back and total them up
local c, s, t, n, g = 0, 0, 0, 0, 0
local i, q, p, a, v = 0, 0, 0, 0, 0
local ncode, qtext, ptext, mtext, ttext, w = "", "", "", "", "", 0

-- start the report: clear the totals
local function start() s = 0 t = 0 n = 0 g = 0 end

-- page header: a title with the page number, the column names and a rule
local function header()
  g = g + 1
  local x = "Sales report, page " .. g
  c = c + #x
  x = "Item         Qty    Price      Amount  Key"
  c = c + #x
  x = ""
  for k = 1, 42 do x = x .. "-" end
  c = c + #x
end

-- order data of item i: quantity and unit price
local function orderdata()
  q = i * 7 % 13 + 1
  p = i * 37 % 400 / 4.0 + 0.25
end

-- item code: a letter, a dash and the item number in four digits
local function itemcode()
  ncode = tostring(i)
  while #ncode < 4 do ncode = "0" .. ncode end
  ncode = "A-" .. ncode
end

-- pad ttext with blanks on the left to w characters
local function pad()
  while #ttext < w do ttext = " " .. ttext end
end

-- money text of the amount v: units, a point and two digits of cents
local function money()
  local units = math.floor(v)
  local cents = math.floor((v - units) * 100)
  mtext = tostring(cents)
  if cents < 10 then mtext = "0" .. mtext end
  mtext = units .. "." .. mtext
end

-- format one row: code, quantity, unit price, amount and a hexadecimal key
local function row()
  a = q * p
  local l = ncode
  ttext = tostring(q) w = 6 pad()
  qtext = ttext
  l = l .. ttext
  ttext = string.format("%g", p) w = 9 pad()
  ptext = ttext
  l = l .. ttext
  v = a money()
  ttext = mtext w = 12 pad()
  l = l .. ttext .. "  " .. string.format("0x%x", i * 4099)
  c = c + #l
end

-- read the numbers of the row back from its texts and check them
local function readback()
  c = c + math.tointeger(tonumber(qtext))
  if tonumber(ptext) == p then c = c + 1 end
  if tonumber(mtext) == a then c = c + 1 end
  c = c + math.floor(tonumber(mtext))
end

-- add the row to the running totals
local function totals()
  s = s + a
  t = t + q
  n = n + 1
end

-- subtotal line after every ten rows
local function subtotal()
  v = s money()
  ttext = mtext w = 14 pad()
  local x = "Subtotal of " .. n .. " rows" .. ttext
  c = c + #x
end

-- grand total: amount, pieces, pieces per row and a check key
local function grandtotal()
  v = s money()
  local x = "Total " .. mtext .. " for " .. t .. " pieces, " .. t // n .. " a row"
  c = c + #x + math.floor(tonumber(mtext)) + math.tointeger(tonumber(tostring(t)))
  x = "Check " .. string.format("0x%x", c)
  c = c + #x
end

for r = 1, @R@ do
  c = 0
  start()
  for k = 1, 40 do
    i = k
    if i % 20 == 1 then header() end
    orderdata()
    itemcode()
    row()
    readback()
    totals()
    if i % 10 == 0 then subtotal() end
  end
  grandtotal()
end
print(c)
