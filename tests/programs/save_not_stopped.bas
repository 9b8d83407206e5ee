REM a run that ends by itself is not saved
PRINT 1
