A = 5
GOTO 10
PRINT "skipped"
10 REM
   PRINT A
PRINT "second"
