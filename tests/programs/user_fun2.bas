USER_FUN2()
PRINT jjj$
jjj$ = 'changed'
PRINT USER_FUN2(1.5, 'q') * 2; ' '; jjj$
