REM Arrays: a sieve of prime numbers and a two-dimensional table
DIM SIEVE%(50)
FOR I% = 2 TO 50
SIEVE%(I%) = 1
NEXT I%
FOR I% = 2 TO 7
IF SIEVE%(I%) = 1 THEN
FOR J% = I% * I% TO 50 STEP I%
SIEVE%(J%) = 0
NEXT J%
ENDIF
NEXT I%
PRINT "Primes up to 50:";
FOR I% = 2 TO 50
IF SIEVE%(I%) = 1 THEN PRINT " "; I%;
NEXT I%
PRINT
REM Pascal triangle, row by row, in a 2-D array
DIM P%(7, 7)
FOR R% = 1 TO 7
P%(R%, 1) = 1
P%(R%, R%) = 1
FOR C% = 2 TO R% - 1
P%(R%, C%) = P%(R% - 1, C% - 1) + P%(R% - 1, C%)
NEXT C%
NEXT R%
FOR R% = 1 TO 7
FOR C% = 1 TO R%
PRINT P%(R%, C%); " ";
NEXT C%
PRINT
NEXT R%
