REM (d) filling and summing one- and two-dimensional arrays
DIM A%(1000), B%(50, 50)
FOR R% = 1 TO @R@
S% = 0
FOR I% = 1 TO 1000
A%(I%) = I%
NEXT I%
FOR I% = 1 TO 50
FOR J% = 1 TO 50
B%(I%, J%) = I% + J%
NEXT J%
NEXT I%
FOR I% = 1 TO 1000
S% = S% + A%(I%)
NEXT I%
FOR I% = 1 TO 50
FOR J% = 1 TO 50
S% = S% + B%(I%, J%)
NEXT J%
NEXT I%
NEXT R%
PRINT S%
