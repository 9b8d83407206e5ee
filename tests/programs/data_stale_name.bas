REM after STOP, READ must not use the variable its pending item named
DATA (1)A
A = 1
READ X
PRINT X
STOP
READ B
