REM without parentheses the argument is the whole expression that follows the name
PRINT ABS(-3); ' '; ABS -4
X = ABS -2 + 3
PRINT X
REM so RND + 1 passes +1 to RND instead of adding 1
X = RND + 1
IF X <= 1 THEN PRINT 'RND took +1'
PRINT USER_FUN4, 5
REM a comma right after the parenthesis is passed over
PRINT D2STR$(,7)
REM a list cut short by the line end still makes the call
PRINT ABS(-2
PRINT ABS(ABS(-1) - 3)
REM 63 arguments are accepted
PRINT D2STR$(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63)
REM a call as a statement runs and drops its result
C$ = 'c'
USER_FUN4(2.5, 'ab', 3, C$)
USER_FUN4( 1 , 2 )
USER_FUN4(1 2)
USER_FUN4 + 1
USER_FUN4()
PRINT 'end'
