REM a GOSUB that never returns
10 GOSUB 10
