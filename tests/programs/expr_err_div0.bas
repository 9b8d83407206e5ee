PRINT "ran"
A = 10 / 0
PRINT "not reached"
