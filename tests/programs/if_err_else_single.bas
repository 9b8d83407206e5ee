IF 1 = 1 THEN PRINT "ran" ELSE PRINT "skipped"
PRINT "skipped"
