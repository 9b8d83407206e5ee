REM Elements read by a scalar index, of int, float and string arrays; the
REM float array is too short for the fourth pass of the compiled loop.
DIM A%(5), B(3), C$(5)
FOR K% = 1 TO 5
A%(K%) = K%
C$(K%) = "x"
S% = S% + A%(K%)
T$ = T$ + C$(K%)
PRINT S%; T$; B(K%)
NEXT K%
