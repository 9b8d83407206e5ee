REM (f) sieve of Eratosthenes on 8191 flags
DIM F%(8191)
FOR R% = 1 TO @R@
C% = 0
FOR I% = 1 TO 8191
F%(I%) = 1
NEXT I%
FOR I% = 2 TO 8191
IF F%(I%) = 1 THEN
C% = C% + 1
FOR K% = I% + I% TO 8191 STEP I%
F%(K%) = 0
NEXT K%
ENDIF
NEXT I%
NEXT R%
PRINT C%
