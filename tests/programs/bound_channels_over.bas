REM the 257th open channel fails; the others stay open
FOR I% = 1 TO 256
OPEN 'f.txt' FOR OUTPUT AS FILE #I%
NEXT I%
PRINT 'open 256'
OPEN 'g.txt' FOR OUTPUT AS FILE #257
PRINT 'not reached'
