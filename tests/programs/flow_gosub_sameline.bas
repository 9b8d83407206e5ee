REM a GOSUB followed by a statement on its own line: RETURN goes on there,
REM pass after pass
FOR I = 1 TO 3
GOSUB 100 NEXT I
GOSUB 100 GOTO 200
150 PRINT 'end'
END
100 PRINT 's'; I
RETURN
200 PRINT 'g'; I
GOTO 150
