REM Elements of two dimensions read with the second index an int scalar plus
REM or minus a literal: int, float and text elements in the body of a loop,
REM in a condition and in PRINT, the first index an expression of its own;
REM at last the second index runs past its dimension (error 59 with the
REM lines the text path shows).
DIM B%(5, 6), F(5, 6), T$(5, 6)
FOR I% = 1 TO 5
FOR J% = 1 TO 6
B%(I%, J%) = I% * 10 + J%
F(I%, J%) = I% + J% * 0.125
T$(I%, J%) = D2HEXSTR$(I%) + D2STR$(J%)
NEXT J%
NEXT I%
S% = 0
G = 0
W$ = ""
FOR I% = 2 TO 4
FOR J% = 2 TO 5
S% = S% + B%(I% - 1, J% - 1) + B%(I%, J%) + B%(I% + 1, J% + 1) + B%(I% * 1, J%)
G = G + F(I% + 1, J% - 1) * 2
IF T$(I%, J% + 1) = "0x36" THEN W$ = W$ + T$(I% - 1, J% + 0) + ","
NEXT J%
NEXT I%
PRINT S%, G, W$
J% = 3
PRINT B%(2, J% + 3); F(5, J% - 2); T$(4, J% - 1)
IF B%(1, J% - 2) = 11 THEN PRINT "first column"
J% = 1
X% = 0
FOR I% = 1 TO 5
X% = X% + B%(I%, J% + 5)
NEXT I%
PRINT X%
FOR J% = 3 TO 9
X% = X% + B%(2, J% + 1)
NEXT J%
PRINT "not reached"
