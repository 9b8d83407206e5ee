OPEN 'nodir/x.txt' FOR OUTPUT AS FILE #1
PRINT 'opened'
PRINT #1; 5
