REM (i) words: a text of forty lines, each joined from words of a list of
REM twenty; every word is counted in a table of the distinct words, looked
REM up one by one, then the table is sorted by its words.  The dialect has
REM no function that cuts a string into pieces, so the text is made and
REM counted a word at a time.  Strings compare element by element: each
REM word of the list is above the one before it letter by letter, so the
REM sort gives the alphabetical order that the other languages give.
DIM V$(20), T$(20), N%(20)
V$(1) = "adb"
V$(2) = "bec"
V$(3) = "cfd"
V$(4) = "dge"
V$(5) = "ehf"
V$(6) = "figk"
V$(7) = "gjhl"
V$(8) = "hkim"
V$(9) = "iljn"
V$(10) = "jmko"
V$(11) = "knlpm"
V$(12) = "lomqn"
V$(13) = "mpnro"
V$(14) = "nqosp"
V$(15) = "orptq"
V$(16) = "psqurv"
V$(17) = "qtrvsw"
V$(18) = "ruswtx"
V$(19) = "svtxuy"
V$(20) = "twuyvz"
FOR R% = 1 TO @R@
C% = 0
D% = 0
FOR L% = 1 TO 40
REM line L% has four to eight words
X$ = ""
M% = 4 + L% - (L% / 5) * 5
FOR J% = 1 TO M%
K% = L% * 7 + J% * 11 + L% * J%
W$ = V$(K% - (K% / 20) * 20 + 1)
IF J% > 1 THEN X$ = X$ + " "
X$ = X$ + W$
REM look the word up; one not in the table yet goes at its end
P% = 1
100 IF P% <= D% THEN
IF T$(P%) <> W$ THEN
P% = P% + 1
GOTO 100
ENDIF
ENDIF
IF P% > D% THEN
D% = P%
T$(P%) = W$
N%(P%) = 0
ENDIF
N%(P%) = N%(P%) + 1
NEXT J%
C% = C% + LEN%(X$)
NEXT L%
REM insertion sort of the table by its words, the counts moving along
FOR I% = 2 TO D%
W$ = T$(I%)
K% = N%(I%)
J% = I% - 1
200 IF J% >= 1 THEN
IF T$(J%) > W$ THEN
T$(J% + 1) = T$(J%)
N%(J% + 1) = N%(J%)
J% = J% - 1
GOTO 200
ENDIF
ENDIF
T$(J% + 1) = W$
N%(J% + 1) = K%
NEXT I%
FOR I% = 1 TO D%
C% = C% + I% * N%(I%) + LEN%(T$(I%))
NEXT I%
NEXT R%
PRINT C%
