PRINT "line 1"
A = 2
PRINT "line 3", A / 0, "tail"
PRINT "line 4"
PRINT "line 5"
