REM Every expression runs from its text the first time and as compiled code
REM after, also where the statement runs from its text: texts compared and
REM joined, elements read by an index made of a sum, and at last a division
REM by zero part-way through a loop (error 1 with the lines of the text).
DIM A%(5)
FOR I% = 1 TO 5
A%(I%) = I% * I%
NEXT I%
S$ = ""
FOR I% = 1 TO 4
S$ = S$ + "x"
IF S$ = "xxx" THEN PRINT "three"; I%
IF A%(I% + 1) > 9 THEN PRINT A%(I% + 1) - A%(I%)
NEXT I%
D% = 3
FOR I% = 1 TO 5
D% = D% - 1
PRINT 12 / D%
NEXT I%
