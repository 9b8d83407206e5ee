PRINT "ran"
X 5
PRINT "not reached"
