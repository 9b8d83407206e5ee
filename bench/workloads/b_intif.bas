REM (b) integer arithmetic with a block IF/ELSE
FOR R% = 1 TO @R@
C% = 0
FOR I% = 1 TO 3000
IF I% - (I% / 3) * 3 = 0 THEN
C% = C% + 1
ELSE
C% = C% + 2
ENDIF
NEXT I%
NEXT R%
PRINT C%
