A = 1
PRINT A

B = 2
PRINT "not reached"
