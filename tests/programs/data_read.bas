REM DATA lines are collected when the program is loaded, so READ may come first
READ A, B, C, D, E
PRINT A; ' '; B; ' '; C; ' '; D; ' '; E
READ S$, T$, U$, V$
PRINT S$; '|'; T$; '|'; U$; '|'; V$
REM the blank between two lexemes of an item is not kept
READ W
PRINT W
REM an item is an expression evaluated by READ, a bare word is a variable
X = 5
READ P, Q
X = 6
READ R
PRINT P; ' '; Q; ' '; R
REM RESTORE starts over; a number after it is only a label
RESTORE 100
READ A
PRINT 'after RESTORE: '; A
READ B
PRINT B
REM a DATA line does nothing when it runs, and a DATA inside REM is not collected
REM DATA 99,
DATA 1,2
DATA 3,
DATA 4,5,
DATA 6,
DATA 'abc', "x,y", 'it''s',
DATA 7 8,
GOTO 100
DATA X * 2, X,
100 DATA X + 0.5
READ Z
PRINT 'next: '; Z
