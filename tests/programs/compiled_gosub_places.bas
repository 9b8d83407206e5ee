REM One subroutine called from two places in turn and from inside another
REM subroutine; each RETURN lands where its own GOSUB was.
FOR K% = 1 TO 4
GOSUB 100
N% = N% + 10
GOSUB 100
N% = N% + 100
GOSUB 200
PRINT K%; " "; N%
NEXT K%
END
100 N% = N% + 1
RETURN
200 GOSUB 100
N% = N% * 2
RETURN
