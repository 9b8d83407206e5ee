PRINT "to the file"; 1, 2
