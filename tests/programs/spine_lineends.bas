10 N% = N% + 120 GOTO 50PRINT "not reached"
40 PRINT "not reached"
50 PRINT "at 50, pass "; N%60 PRINT "at 60"

70 IF N% < 2 THEN GOTO 10PRINT N% / 0, 2
PRINT "next"