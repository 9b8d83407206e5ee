REM A division by zero on the fourth pass of a compiled loop.
FOR K% = 1 TO 5
D% = 12 / (4 - K%)
PRINT D%
NEXT K%
