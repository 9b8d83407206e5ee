PRINT "ran"
= 5
PRINT "not reached"
