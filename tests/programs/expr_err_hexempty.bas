PRINT "ran"
A = 0x
PRINT "not reached"
