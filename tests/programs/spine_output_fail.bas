A = 1
PRINT "cannot be written"
