REM DIM makes the array anew, smaller, while a compiled loop fills it.
DIM A%(10)
FOR I% = 1 TO 10
A%(I%) = I%
S% = S% + A%(I%)
IF I% = 5 THEN DIM A%(3)
PRINT S%
NEXT I%
