REM one statement more than the limit allows: the run stops in front of it
A% = 1
B% = 2
PRINT A% + B%
