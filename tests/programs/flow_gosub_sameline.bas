REM a GOSUB followed by a statement on its own line: RETURN goes on there,
REM pass after pass
FOR I = 1 TO 3
GOSUB 100 NEXT I
GOSUB 100 GOTO 200
150 FOR J = 1 TO 2
GOSUB 100 GOSUB 300
NEXT J
PRINT 'end'
END
100 PRINT 's'; I
RETURN
200 PRINT 'g'; I
GOTO 150
300 PRINT 't'; J
RETURN
