GOTO 20
PRINT "skipped"
20 PRINT "twenty"
