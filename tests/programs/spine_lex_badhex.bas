PRINT "not run"
A = 12x
