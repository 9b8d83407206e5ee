REM (e) building, copying and comparing strings
FOR R% = 1 TO @R@
C% = 0
S$ = ""
FOR I% = 1 TO 100
S$ = S$ + "abcdefghij"
T$ = S$
IF T$ = S$ THEN
C% = C% + LEN%(T$)
ENDIF
NEXT I%
NEXT R%
PRINT C%
