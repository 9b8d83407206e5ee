PRINT "hello"; 1+2*3, 2^3^2
A = 5
PRINT A, -2^2, 2*+3-1
