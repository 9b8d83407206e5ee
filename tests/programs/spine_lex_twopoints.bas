PRINT "not run"
A = 1.2.3
