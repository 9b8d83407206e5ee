PRINT "ran"
A = 10 / 0.0
PRINT "not reached"
