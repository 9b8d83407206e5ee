REM names are relative to the root, here the working directory
OPEN 'a.txt' FOR OUTPUT AS FILE #1
PRINT #1; 5
CLOSE
OPEN 'a.txt' FOR INPUT AS FILE #1
INPUT #1, X%
PRINT X%
KILL 'gone.txt'
KILL '../outside.txt'
