PRINT "a"; "b"
PRINT "a", "b"
PRINT 1; 2; -3
PRINT 1 -2; " "; 1 2 "c"
PRINT 1, 2,
PRINT "x";
PRINT
PRINT ;
PRINT ,
PRINT , ,
PRINT "end1"
PRINT 2.5, -0.5; "|"
PRINT "p" PRINT "q"
PRINT "r"; PRINT "s",
PRINT
PRINT "g" GOTO 10
PRINT "skipped"
10 PRINT ;;"semi" ,,"tab"
PRINT "no line end at the end"