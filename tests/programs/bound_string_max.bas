REM the sum of 1, 2, 4 and so on up to 524288 characters: exactly the longest string
S$ = ''
P$ = 'x'
FOR K% = 0 TO 19
S$ = S$ + P$
IF K% < 19 THEN P$ = P$ + P$
NEXT K%
PRINT LEN%(S$); ' '; LEN%(P$)
REM the longest string is copied, compared and joined with an empty one
T$ = S$ + ''
IF T$ = S$ THEN PRINT 'equal'
T$ = '' + T$
PRINT LEN%(T$)
