REM a snapshot of another program is refused
PRINT 2
