FOR S$ = 'a' TO 'b'
PRINT 'body '; S$
NEXT S$
PRINT 'never'
