X = USER_FUN1()
PRINT 'never'
