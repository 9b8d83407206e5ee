PRINT "ran"
A$ = "AB" + 1
PRINT "not reached"
