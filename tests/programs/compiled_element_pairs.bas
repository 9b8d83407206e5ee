REM Elements of two dimensions selected by two int scalars: assigned in a
REM loop whose body is one assignment, then in a longer body; at last the
REM second index runs past its dimension (error 59 with the lines the text
REM path shows).
DIM M%(3, 4), F(2, 2)
FOR R% = 1 TO 2
FOR I% = 1 TO 3
FOR J% = 1 TO 4
M%(I%, J%) = I% * 10 + J% + R%
NEXT J%
NEXT I%
FOR I% = 1 TO 2
FOR J% = 1 TO 2
F(J%, I%) = M%(I%, J%) / 4
S = S + F(J%, I%)
NEXT J%
NEXT I%
PRINT M%(1, 1), M%(3, 4), F(2, 1), S
NEXT R%
I% = 2
FOR J% = 1 TO 9
M%(I%, J%) = J%
NEXT J%
PRINT "not reached"
