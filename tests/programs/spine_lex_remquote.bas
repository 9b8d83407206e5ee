PRINT "not run"
REM it's a comment
PRINT "x"
