REM step mode counts the statements of every line against the limit
10 PRINT 1
GOTO 10
