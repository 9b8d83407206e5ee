PRINT "ran"
IF "1" = 1 THEN PRINT "x"
PRINT "not reached"
