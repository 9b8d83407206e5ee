PRINT "ran"
A = (1 + 2
PRINT "not reached"
