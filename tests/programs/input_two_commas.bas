INPUT A, B
PRINT "not reached"
