PRINT "ran"
A = 1 +
PRINT "not reached"
