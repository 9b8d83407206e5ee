PRINT "ran"
PRINT Y
PRINT "not reached"
