REM expressions recorded on the first pass and replayed on the next ones:
REM literals on the right, targets updated in place, indices read in place
DIM A%(3)
S$ = ''
FOR I% = 1 TO 3
X = I% * 0.5
Y% = I% + 0.75
Y% = Y% * 1.5
Z = 10
Z = Z - I% / 2
S$ = S$ + 'ab'
A%(I%) = I% * 2
IF I% * 0.5 = 1 THEN PRINT 'half is one at '; I%
PRINT X; ' '; Y%; ' '; Z; ' '; S$; ' '; A%(I%)
NEXT I%
