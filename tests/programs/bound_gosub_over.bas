REM the 65537th GOSUB without a RETURN fails
D% = 0
GOSUB 10
PRINT 'not reached'
END
10 D% = D% + 1
IF D% = 65536 THEN PRINT 'depth '; D%
IF D% < 65537 THEN GOSUB 10
PRINT 'not reached either'
RETURN
