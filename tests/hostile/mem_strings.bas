REM half a million characters in each element of a string array
DIM S$(1000)
A$ = 'x'
FOR I% = 1 TO 19
A$ = A$ + A$
NEXT I%
FOR I% = 1 TO 1000
S$(I%) = A$ + 'y'
NEXT I%
