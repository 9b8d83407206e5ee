REM (c) GOSUB/RETURN to a one-line subroutine
FOR R% = 1 TO @R@
C% = 0
FOR I% = 1 TO 1000
GOSUB 100
NEXT I%
NEXT R%
PRINT C%
END
100 C% = C% + 2
RETURN
