PRINT 'start'
FOR I = 3 TO 1
PRINT 'never'
NEXT J
PRINT 'never'
