REM (h) a game board: generations of a cellular automaton on a 16 by 16
REM board inside a border of empty cells; each cell looks at its eight
REM neighbours
DIM B%(18, 18), N%(18, 18)
FOR R% = 1 TO @R@
C% = 0
REM set the board up: a fixed scatter of live cells inside the border
FOR I% = 1 TO 18
FOR J% = 1 TO 18
B%(I%, J%) = 0
NEXT J%
NEXT I%
FOR I% = 2 TO 17
FOR J% = 2 TO 17
V% = I% * 37 + J% * 91 + I% * J%
IF V% - (V% / 7) * 7 < 3 THEN
B%(I%, J%) = 1
ELSE
B%(I%, J%) = 0
ENDIF
NEXT J%
NEXT I%
FOR G% = 1 TO 4
REM the next generation: born with three neighbours, kept with two or three
FOR I% = 2 TO 17
FOR J% = 2 TO 17
K% = B%(I% - 1, J% - 1) + B%(I% - 1, J%) + B%(I% - 1, J% + 1) + B%(I%, J% - 1)
K% = K% + B%(I%, J% + 1) + B%(I% + 1, J% - 1) + B%(I% + 1, J%) + B%(I% + 1, J% + 1)
X% = 0
IF K% = 3 THEN X% = 1
IF K% = 2 THEN X% = B%(I%, J%)
N%(I%, J%) = X%
NEXT J%
NEXT I%
REM copy it onto the board and count the live cells
L% = 0
FOR I% = 2 TO 17
FOR J% = 2 TO 17
B%(I%, J%) = N%(I%, J%)
L% = L% + N%(I%, J%)
NEXT J%
NEXT I%
C% = C% + L% * G%
NEXT G%
REM weigh the final board by the positions of its live cells
FOR I% = 2 TO 17
FOR J% = 2 TO 17
IF B%(I%, J%) = 1 THEN C% = C% + I% * 18 + J%
NEXT J%
NEXT I%
NEXT R%
PRINT C%
