PRINT "ran"
A$ = "AB" - "CD"
PRINT "not reached"
