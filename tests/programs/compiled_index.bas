REM An element beyond its dimension on the fourth pass of a compiled loop.
DIM A%(3)
FOR K% = 1 TO 5
A%(K%) = K% * 2
S% = S% + A%(K%)
PRINT S%
NEXT K%
