PRINT "ran"
X = PRINT
PRINT "not reached"
