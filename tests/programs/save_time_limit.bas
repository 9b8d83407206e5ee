REM a run stopped by the time limit is saved; the exit code stays 93
I% = 0
10 I% = I% + 1
GOTO 10
