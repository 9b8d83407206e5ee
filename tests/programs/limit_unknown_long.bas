REM an unknown long option is ignored, as every unknown switch
PRINT 1
