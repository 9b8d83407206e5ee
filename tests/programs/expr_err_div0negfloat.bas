PRINT "ran"
A = 1.5 / -0.0
PRINT "not reached"
