REM the first DATA item is read when the program is loaded: X names no variable then
DATA X
X = 3
PRINT X
READ A
PRINT A
