REM (g) a report generator: ten small subroutines format numbers as text,
REM pad and join them into report lines, read them back and total them up
FOR R% = 1 TO @R@
C% = 0
GOSUB 100
FOR I% = 1 TO 40
IF I% - (I% / 20) * 20 = 1 THEN GOSUB 150
GOSUB 200
GOSUB 300
GOSUB 500
GOSUB 600
GOSUB 700
IF I% - (I% / 10) * 10 = 0 THEN GOSUB 800
NEXT I%
GOSUB 900
NEXT R%
PRINT C%
END
100 REM start the report: clear the totals
S = 0
T% = 0
N% = 0
G% = 0
RETURN
150 REM page header: a title with the page number, the column names and a rule
G% = G% + 1
X$ = "Sales report, page " + D2STR$(G%)
C% = C% + LEN%(X$)
X$ = "Item         Qty    Price      Amount  Key"
C% = C% + LEN%(X$)
X$ = ""
FOR K% = 1 TO 42
X$ = X$ + "-"
NEXT K%
C% = C% + LEN%(X$)
RETURN
200 REM order data of item I%: quantity and unit price
Q% = I% * 7 - (I% * 7 / 13) * 13 + 1
K% = I% * 37 - (I% * 37 / 400) * 400
P = K% / 4.0 + 0.25
RETURN
300 REM item code: a letter, a dash and the item number in four digits
N$ = D2STR$(I%)
310 IF LEN%(N$) < 4 THEN
N$ = "0" + N$
GOTO 310
ENDIF
N$ = "A-" + N$
RETURN
400 REM pad T$ with blanks on the left to W% characters
410 IF LEN%(T$) < W% THEN
T$ = " " + T$
GOTO 410
ENDIF
RETURN
450 REM money text M$ of the amount V: units, a point and two digits of cents
V% = V
F% = (V - V%) * 100
M$ = D2STR$(F%)
IF F% < 10 THEN M$ = "0" + M$
M$ = D2STR$(V%) + "." + M$
RETURN
500 REM format one row: code, quantity, unit price, amount and a hexadecimal key
A = Q% * P
L$ = N$
T$ = D2STR$(Q%)
W% = 6
GOSUB 400
Q$ = T$
L$ = L$ + T$
T$ = D2STR$(P)
W% = 9
GOSUB 400
P$ = T$
L$ = L$ + T$
V = A
GOSUB 450
T$ = M$
W% = 12
GOSUB 400
L$ = L$ + T$ + "  " + D2HEXSTR$(I% * 4099)
C% = C% + LEN%(L$)
RETURN
600 REM read the numbers of the row back from its texts and check them
C% = C% + STR2INT%(Q$)
IF STR2FLOAT(P$) = P THEN C% = C% + 1
IF STR2FLOAT(M$) = A THEN C% = C% + 1
C% = C% + STR2INT%(M$)
RETURN
700 REM add the row to the running totals
S = S + A
T% = T% + Q%
N% = N% + 1
RETURN
800 REM subtotal line after every ten rows
V = S
GOSUB 450
T$ = M$
W% = 14
GOSUB 400
X$ = "Subtotal of " + D2STR$(N%) + " rows" + T$
C% = C% + LEN%(X$)
RETURN
900 REM grand total: amount, pieces, pieces per row and a check key
V = S
GOSUB 450
X$ = "Total " + M$ + " for " + D2STR$(T%) + " pieces, " + D2STR$(T% / N%) + " a row"
C% = C% + LEN%(X$) + STR2INT%(M$) + STR2INT%(D2STR$(T%))
X$ = "Check " + D2HEXSTR$(C%)
C% = C% + LEN%(X$)
RETURN
