REM KILL of a link removes the link, never the file it leads to
OPEN 'target.txt' FOR OUTPUT AS FILE #1
PRINT #1; 'kept'
CLOSE #1
KILL 'inlink', 'outlink'
