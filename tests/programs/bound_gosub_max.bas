REM 65536 GOSUB entries without a RETURN between them are allowed
D% = 0
R% = 0
GOSUB 10
PRINT D%; ' '; R%
REM the stack is empty again: the same depth once more
D% = 0
GOSUB 10
PRINT D%; ' '; R%
END
10 D% = D% + 1
IF D% < 65536 THEN GOSUB 10
R% = R% + 1
RETURN
