REM Greets, counts and sums: a first program for yb15
PRINT "Hello from ybasic"
S = 0
FOR I = 1 TO 10
S = S + I
NEXT I
PRINT "1 + 2 + ... + 10 ="; S
GOSUB 100
END
100 PRINT "squares:";
FOR K% = 1 TO 5
PRINT " "; K% * K%;
NEXT K%
PRINT
RETURN
