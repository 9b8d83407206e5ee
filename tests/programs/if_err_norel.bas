PRINT "ran"
IF 1 THEN PRINT 1
PRINT "not reached"
