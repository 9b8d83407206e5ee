PRINT 'one'
REM don't
PRINT 'two'
PRINT 'three'
REM '
PRINT 'four'
REM the comment reads on: "
10 PRINT 'five'
" PRINT 'six'
GOTO 10
