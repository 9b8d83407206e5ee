REM A statement limit that ends a compiled loop part-way.
10 N% = N% + 1
IF N% < 1000000 THEN GOTO 10
PRINT N%
