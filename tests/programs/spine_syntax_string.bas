PRINT "ran"
"text"
PRINT "not reached"
