PRINT "ran"
IF 1 = 1 PRINT 1
PRINT "not reached"
