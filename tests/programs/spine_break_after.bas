A = 5
PRINT A; "x"
PRINT "second"
