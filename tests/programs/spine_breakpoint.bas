PRINT "before"
@
PRINT "after"
