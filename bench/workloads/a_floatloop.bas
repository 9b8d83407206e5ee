REM (a) counted float loop
FOR J = 1 TO @R@
S = 0
FOR I = 1 TO 1000
S = S + I * 0.5
NEXT I
NEXT J
PRINT S
