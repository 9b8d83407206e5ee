REM Strings and built-in calls, three passes: the first from the text, the
REM others compiled.
DIM N$(3), V%(3)
A% = 0
B% = 0
C% = 0
D% = 0
E% = 0
G% = 0
FOR K% = 1 TO 3
S$ = S$ + "ab" + D2STR$(K%)
T$ = S$
N$(K%) = "n" + D2STR$(K% * 2.5) + D2HEXSTR$(K% * 255)
U$ = N$(K%) + N$(1)
V%(K%) = LEN%(U$) + STR2INT%(" 12") + STR2FLOAT("2.5e1")
L% = LEN%(D2STR$(K% * 1000)) + SGN%(-K%) + INT%(K% / 2.0)
F = SQR(K%) + ABS(-K%) + LOG10(100)
IF T$ = S$ THEN A% = A% + 1
IF T$ < "ab2" THEN B% = B% + 1
IF "ab1ab2" > T$ THEN C% = C% + 1
IF N$(K%) <= "n5" THEN D% = D% + 1
IF U$ >= N$(1) THEN E% = E% + 1
IF S$ <> "ab1" THEN G% = G% + 1
PRINT S$; " "; T$; " "; N$(K%); " "; U$; " "; V%(K%); " "; L%; " "; F
NEXT K%
PRINT A%; B%; C%; D%; E%; G%
