PRINT "before END"
IF 1 = 1 THEN END
PRINT "after END"
