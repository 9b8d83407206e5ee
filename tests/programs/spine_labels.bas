10 N% = N% + 1
IF N% = 3 THEN GOTO 0100
PRINT "pass "; N%
GOTO 10
100 PRINT "wrong: 100"
0100 PRINT "at 0100"
GOTO 200
PRINT "not reached"

200 PRINT "at 200"
  300 PRINT "at 300"
GOTO 400
PRINT "not reached"
400 S$ = "first
600 PRINT 0
end"
PRINT S$
GOTO 600
PRINT "not reached"
	600 PRINT "at 600"
