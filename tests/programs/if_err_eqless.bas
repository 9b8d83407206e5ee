PRINT "ran"
IF 1 =< 2 THEN PRINT 1
PRINT "not reached"
