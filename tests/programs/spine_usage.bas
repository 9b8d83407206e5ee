PRINT "not run"
