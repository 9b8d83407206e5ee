PRINT 'start'
GOSUB 100 PRINT 'back in main'
GOSUB 300
GOSUB 400 PRINT 'returned through 20'
GOTO 30
100 PRINT 'in 100'
GOSUB 200 PRINT 'back in 100'
RETURN PRINT 'never'
200 PRINT 'in 200'
RETURN
300 GOSUB 310
PRINT 'second return'
RETURN
310 PRINT 'first return' RETURN
400 GOTO 20
20 PRINT 'at 20, left 400 by GOTO'
RETURN
30 REM many calls that return do not pile up
FOR I% = 1 TO 66000
GOSUB 500
NEXT I%
PRINT C%
END
PRINT 'never'
500 C% = C% + 1
RETURN
