REM Loops whose body is one assignment: a float sum, an int array filled by
REM a step, and an array too short for its loop (error 59 on the eleventh
REM turn, with the lines the text path shows).
DIM A%(10), B(20)
FOR R% = 1 TO 2
S = 0
FOR I = 1 TO 100
S = S + I * 0.5
NEXT I
FOR K% = 20 TO 2 STEP -3
B(K%) = K% / 2
NEXT K%
PRINT S, B(20), B(17), B(2), K%
NEXT R%
FOR I% = 1 TO 20
A%(I%) = I% * I%
NEXT I%
PRINT "not reached"
