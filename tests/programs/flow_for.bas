REM counting up, the counter ends one step past the limit
FOR I = 1 TO 3
PRINT I;
NEXT I
PRINT ' after='; I
REM not entered: the body is skipped and the counter keeps its start value
FOR I = 3 TO 1
PRINT 'never'
NEXT I
PRINT 'skipped, I='; I
REM negative step
FOR I = 3 TO 1 STEP -1
PRINT I;
NEXT I
PRINT ' after='; I
REM fractional steps, both directions
FOR X = 0 TO 1 STEP 0.25
PRINT X; ' ';
NEXT X
PRINT 'after='; X
FOR X = 1 TO 0 STEP -0.5
PRINT X; ' ';
NEXT X
PRINT 'after='; X
REM an int counter truncates the sum at every step
FOR I% = 1 TO 3 STEP 1.5
PRINT I%;
NEXT I%
PRINT ' after='; I%
FOR I% = 3 TO 1 STEP -0.5
PRINT I%;
NEXT I%
PRINT ' after='; I%
C% = 0
FOR I% = 1 TO 3 STEP 0.5
C% = C% + 1
IF C% = 4 THEN GOTO 10
NEXT I%
10 PRINT 'stuck at '; I%; ' after '; C%; ' passes'
REM limit and step are evaluated once
N = 2
S = 1
FOR I = 1 TO N STEP S
N = 10
S = 5
PRINT I;
NEXT I
PRINT
REM the body may start on the FOR line
FOR I = 1 TO 3 PRINT 'line '; I
NEXT I
REM nested loops
FOR I = 1 TO 2
FOR J = 1 TO 3
PRINT I * 10 + J;
PRINT ' ';
NEXT J
NEXT I
PRINT
REM an inner loop that is not entered is skipped up to its own NEXT, passing NEXT I
FOR I = 1 TO 2
FOR K = 5 TO 1
PRINT 'never'
NEXT I
NEXT K
PRINT 'outer '; I; ' K='; K
NEXT I
REM an outer loop that is not entered skips the NEXT of the inner loop too
FOR I = 2 TO 1
FOR J = 1 TO 3
PRINT 'never'
NEXT J
NEXT I
PRINT 'past outer, J='; J
REM NEXT of a counter inside a comment also ends the skip
FOR I = 5 TO 1
REM NEXT I
PRINT 'after the comment'
NEXT I
PRINT 'I='; I
REM a counter that names no variable yet is created by FOR
FOR NEW% = 7 TO 8
NEXT NEW%
PRINT 'NEW%='; NEW%
