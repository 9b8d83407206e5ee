REM Loops of assignments, IFs and block ends, run turn after turn once
REM compiled: both ways of a block IF, a one-line IF, a string body; at last
REM a division by zero part-way through a body (error 1 with the lines the
REM text path shows).
DIM A%(10)
FOR R% = 1 TO 2
C% = 0
S$ = ""
FOR I% = 1 TO 30
IF I% - (I% / 3) * 3 = 0 THEN
C% = C% + 1
ELSE
C% = C% + 2
B% = B% + I%
ENDIF
IF I% = 7 THEN A%(1) = C%
A%(2) = A%(2) + I%
NEXT I%
FOR K% = 1 TO 5
S$ = S$ + "ab"
T$ = S$
IF T$ = S$ THEN C% = C% + LEN%(T$)
NEXT K%
PRINT C%, A%(1), A%(2), B%, S$
NEXT R%
D% = 5
FOR I% = 1 TO 10
D% = D% - 1
E% = 100 / D%
NEXT I%
PRINT "not reached"
