PRINT "ran"
0x10
PRINT "not reached"
