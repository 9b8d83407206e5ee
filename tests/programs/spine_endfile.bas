PRINT "first"
A% = 7
PRINT "last"; A%
