REM one INPUT # statement that reads an expression the program wrote itself:
REM a million calls of LEN% on a text of half a million characters
B$ = 'x'
FOR I% = 1 TO 19
B$ = B$ + B$
NEXT I%
P$ = 'LEN%(B$)+LEN%(B$)+LEN%(B$)+LEN%(B$)+LEN%(B$)+LEN%(B$)+LEN%(B$)+LEN%(B$)+'
P$ = P$ + P$ + P$ + P$ + P$ + P$ + P$ + P$
OPEN 'expr.txt' FOR OUTPUT AS FILE #1
FOR I% = 1 TO 16000
PRINT #1; P$;
NEXT I%
PRINT #1; 1
CLOSE #1
OPEN 'expr.txt' FOR INPUT AS FILE #2
INPUT #2, A%
PRINT A%
