REM Subroutines: GOSUB jumps to a label, RETURN comes back
N% = 5
GOSUB 100
PRINT N%; "! = "; F%
N% = 10
GOSUB 100
PRINT N%; "! = "; F%
REM Fibonacci numbers, one subroutine call each
A% = 0
B% = 1
PRINT "Fibonacci:";
FOR K% = 1 TO 12
GOSUB 200
NEXT K%
PRINT
END

REM F% = N%! (N% factorial)
100 F% = 1
FOR I% = 2 TO N%
F% = F% * I%
NEXT I%
RETURN

REM prints A% and moves one step along the sequence
200 PRINT " "; A%;
T% = A% + B%
A% = B%
B% = T%
RETURN
