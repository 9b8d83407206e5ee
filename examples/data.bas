REM DATA and READ: a small table of cities, read twice
READ COUNT%
TOTAL = 0
BEST$ = ""
BEST = 0
FOR I% = 1 TO COUNT%
READ NAME$, TEMP
PRINT NAME$; ": "; TEMP
TOTAL = TOTAL + TEMP
IF TEMP > BEST THEN
BEST = TEMP
BEST$ = NAME$
ENDIF
NEXT I%
PRINT "Average: "; TOTAL / COUNT%
PRINT "Warmest: "; BEST$
REM RESTORE goes back to the first item
RESTORE
READ COUNT%, FIRST$
PRINT "First again: "; FIRST$
DATA 4
DATA "Oslo", 6.5, "Lisbon", 17.5
DATA "Cairo", 22.5, "Quito", 14
