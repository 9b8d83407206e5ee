REM A string that outgrows the longest string in a compiled loop.
S$ = "0123456789012345678901234567890123456789012345678901234567890123"
FOR K% = 1 TO 20
S$ = S$ + S$
PRINT LEN%(S$)
NEXT K%
