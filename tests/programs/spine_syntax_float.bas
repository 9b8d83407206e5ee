PRINT "ran"
1.5
PRINT "not reached"
