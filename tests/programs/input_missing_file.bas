PRINT "ran"
INPUT A
PRINT "not reached"
