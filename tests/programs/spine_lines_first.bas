PRINT 1 + * 2
PRINT "line 2"
PRINT "line 3"
