REM linked.txt is a second name of a file beside the root: it is read, never rewritten
OPEN 'linked.txt' FOR INPUT AS FILE #1
INPUT #1, A%
OPEN 'copy.txt' FOR OUTPUT AS FILE #2
PRINT #2; A%
CLOSE
OPEN 'linked.txt' FOR OUTPUT AS FILE #3
PRINT #3; 'rewritten'
