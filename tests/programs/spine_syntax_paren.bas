PRINT "ran"
(1 + 2)
PRINT "not reached"
