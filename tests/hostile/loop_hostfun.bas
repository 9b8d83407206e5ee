REM the only work is a call of a host function
10 USER_FUN2()
GOTO 10
