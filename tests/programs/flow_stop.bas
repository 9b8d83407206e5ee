A = 5
PRINT A
STOP
PRINT 'STOP does not end the run'
PRINT A
