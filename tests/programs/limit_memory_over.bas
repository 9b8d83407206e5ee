REM the array needs about 2.4 MB
DIM A(100000)
PRINT 'never'
