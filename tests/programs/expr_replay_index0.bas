REM an index that is valid on the first passes and 0 on the last one
DIM A%(3)
FOR I% = 2 TO 0 STEP -1
PRINT I%
A%(I%) = 1
NEXT I%
PRINT 'not reached'
