OPEN 'missing.txt' FOR INPUT AS FILE #1
PRINT 'opened'
INPUT #1, A
