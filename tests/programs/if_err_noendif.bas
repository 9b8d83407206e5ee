PRINT "ran"
IF 1 = 2 THEN
PRINT "skipped"
IF 1 = 1 THEN
ENDIF
