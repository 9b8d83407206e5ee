REM The subroutine runs compiled twice, then is entered without GOSUB.
FOR K% = 1 TO 3
GOSUB 10
NEXT K%
10 N% = N% + 1
PRINT N%
RETURN
