REM dangling leads to a file outside the root that does not exist yet
OPEN 'dangling' FOR OUTPUT AS FILE #1
PRINT #1; 1
