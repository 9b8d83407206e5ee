PRINT "ran"
A = 10 / "x"
PRINT "not reached"
