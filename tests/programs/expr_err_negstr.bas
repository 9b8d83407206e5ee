PRINT "ran"
A$ = -"AB"
PRINT "not reached"
