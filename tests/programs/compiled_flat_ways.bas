REM Loop bodies laid out as one stream: an IF whose false way shows only on
REM a late turn, LET, stores that convert between ints and floats, elements
REM of two dimensions and of texts, a GOSUB, a new variable met part-way
REM (the chain takes over there), texts compared or made for a number, a loop
REM closed by a GOTO back.
DIM M(3, 4), W$(6), N%(3, 4)
G% = 0
H% = 0
Y% = 0
FOR R% = 1 TO 2
C% = 0
F = 0
FOR I% = 1 TO 50
IF I% < 40 THEN
C% = C% + 1
ELSE
C% = C% + 100
ENDIF
LET F = F + I%
J% = F / 7
NEXT I%
PRINT C%, F, J%
FOR I% = 1 TO 3
FOR K% = 1 TO 4
M(I%, K%) = I% * 1.5 / K%
N%(I%, K%) = M(I%, K%) * 10
NEXT K%
NEXT I%
PRINT M(3, 4), N%(2, 3), N%(3, 1)
A$ = ""
FOR I% = 1 TO 6
A$ = A$ + D2HEXSTR$(9 + I%)
W$(I%) = A$
IF W$(I%) <> "0xa0xb" THEN G% = G% + 1
IF LEN%(A$ + "xy") > 12 THEN G% = G% + 100
IF I% = 4 THEN GOSUB 900
NEXT I%
PRINT W$(2), W$(6), G%, H%
FOR I% = 1 TO 20
IF I% = 15 THEN Z% = R%
IF I% >= 15 THEN Y% = Y% + Z%
NEXT I%
PRINT Y%
P% = 1
Q% = 0
300 IF P% <= 30 THEN
IF W$(1 + P% - (P% / 6) * 6) <> "none" THEN
Q% = Q% + P%
P% = P% + 1
GOTO 300
ENDIF
ENDIF
PRINT P%, Q%
NEXT R%
END
900 H% = H% + I% * 10
RETURN
