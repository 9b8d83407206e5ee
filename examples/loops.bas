REM Loops: counting up, counting down with STEP, and a loop in a loop
PRINT "Countdown:";
FOR I% = 10 TO 1 STEP -1
PRINT " "; I%;
NEXT I%
PRINT
PRINT "Multiplication table"
FOR R% = 1 TO 5
LINE$ = ""
FOR C% = 1 TO 5
LINE$ = LINE$ + " " + D2STR$(R% * C%)
NEXT C%
PRINT LINE$
NEXT R%
REM A loop of our own with IF and GOTO: halve until below 1
X = 100
N% = 0
10 IF X >= 1 THEN
X = X / 2
N% = N% + 1
GOTO 10
ENDIF
PRINT "100 halved "; N%; " times is "; X
