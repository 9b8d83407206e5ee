REM Subroutines called from the stream of a loop: one called from two places
REM of the body (the second RETURN lands where the last did not), one that
REM calls another, one placed before the loop; then GOSUBs that never
REM return until the stack is full (the error the text path raises).
GOTO 50
10 B% = B% + 1
RETURN
50 A% = 0
B% = 0
C% = 0
FOR R% = 1 TO 2
FOR I% = 1 TO 30
GOSUB 200
IF I% > 20 THEN GOSUB 200
GOSUB 300
GOSUB 10
NEXT I%
PRINT A%, B%, C%
NEXT R%
FOR I% = 1 TO 100000
GOSUB 400
NEXT I%
PRINT "not reached"
END
200 A% = A% + I%
RETURN
300 GOSUB 200
C% = C% + 1
RETURN
400 NEXT I%
