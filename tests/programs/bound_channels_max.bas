REM 256 channels may be open at one time
FOR I% = 1 TO 256
OPEN 'f.txt' FOR OUTPUT AS FILE #I%
NEXT I%
PRINT 'open 256'
REM opening a number that is open closes it first: still 256
OPEN 'g.txt' FOR OUTPUT AS FILE #5
OPEN 'g.txt' FOR OUTPUT AS FILE #256
PRINT #5; 'five'
PRINT 'reopened'
REM closing one frees its place for another number
CLOSE #3
OPEN 'h.txt' FOR OUTPUT AS FILE #1000
PRINT #1000; "'thousand'"
PRINT 'replaced'
REM CLOSE alone frees all: 256 new numbers fit again
CLOSE
FOR I% = 301 TO 556
OPEN 'f.txt' FOR OUTPUT AS FILE #I%
NEXT I%
CLOSE #556
OPEN 'h.txt' FOR INPUT AS FILE #0
INPUT #0, A$
PRINT 'read '; A$
CLOSE
