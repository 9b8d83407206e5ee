REM a resumed run needs its snapshot file
PRINT 1
