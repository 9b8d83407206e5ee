REM a file written before the time limit is closed and complete
OPEN 'log.txt' FOR OUTPUT AS FILE #1
FOR I% = 1 TO 3
PRINT #1; 'line '; I%
NEXT I%
10 GOTO 10
