PRINT "ran"
A = ()
PRINT "not reached"
