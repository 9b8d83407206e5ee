PRINT 'never'
