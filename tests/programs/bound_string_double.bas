REM doubling a string fails as the length passes 1048575
A$ = 'x'
N% = 0
10 PRINT N%; ' '; LEN%(A$)
A$ = A$ + A$
N% = N% + 1
GOTO 10
