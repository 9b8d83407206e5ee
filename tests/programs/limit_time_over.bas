PRINT 'start'
10 N% = N% + 1
GOTO 10
