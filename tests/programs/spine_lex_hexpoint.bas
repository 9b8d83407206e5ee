PRINT "not run"
A = 0x1.5
