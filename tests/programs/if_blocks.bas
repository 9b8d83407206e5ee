A = 1
IF A = 1 THEN
  PRINT "block true"
ELSE
  PRINT "wrong 1"
ENDIF
IF A = 2 THEN
  PRINT "wrong 2"
ELSE
  PRINT "block false, else branch"
ENDIF
IF A = 2 THEN
  PRINT "wrong 3"
ENDIF
PRINT "after block without else"
IF A = 2 THEN
  IF A = 1 THEN
    PRINT "wrong 4"
  ELSE
    PRINT "wrong 5"
  ENDIF
  IF A = 1 THEN PRINT "wrong 6"
  REM ELSE and ENDIF in a comment do not count
  PRINT "ELSE", "ENDIF"
  X$ = 'ENDIF'
ELSE
  PRINT "outer else after skipped nested blocks"
ENDIF
IF A = 1 THEN
  IF A = 2 THEN
    PRINT "wrong 7"
  ELSE
    PRINT "nested else"
    IF A = 3 THEN
      PRINT "wrong 8"
    ENDIF
  ENDIF
ELSE
  PRINT "wrong 9"
ENDIF
ENDIF
PRINT "stray ENDIF has no effect"
IF A = 1 THEN PRINT "single true" ELSE PRINT "skipped up to the next ENDIF"
PRINT "wrong 10"
ENDIF
PRINT "after ENDIF"
IF A = 2 THEN PRINT "wrong 11" ELSE PRINT "wrong 12"
IF A = 1 THEN   
  PRINT "true branch, then ELSE skips a nested block"
ELSE
  IF A = 1 THEN
    PRINT "wrong 14"
  ENDIF
  PRINT "wrong 15"
ENDIF
IF A = 1 THEN
  PRINT "CR LF block"
ELSE
  PRINT "wrong 13"
ENDIF
PRINT "end"
