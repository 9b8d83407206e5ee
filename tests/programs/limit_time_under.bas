PRINT 'quick'
