REM Sums kept in place in the stream of a loop (a float sum and difference with
REM the scalar on the left, an int counter wrapping past the largest int, a
REM NaN), elements stored by int scalars and by expressions, IFs against a
REM literal and a scalar.
DIM A%(10), B(3, 3), P%(4, 4)
F% = 0
G% = 0
V = 0
FOR R% = 1 TO 2
S = 0
T = 1000000.0 * 1000000.0 * 1000000.0 * 1000000.0 * 1000000.0 * 1000000.0
U = 0
C% = 2147483600
D% = 0
E% = 5
FOR I% = 1 TO 40
S = S + I% * 0.5
U = U - I% * 0.25
C% = C% + 3
D% = D% - I%
E% = E% - (I% / 7)
T = T + T
A%(1 + I% - (I% / 10) * 10) = I% * R%
B(1 + I% - (I% / 3) * 3, 2) = S
IF I% = 20 THEN V = T - T
IF C% < 0 THEN F% = F% + 1
IF D% <= E% THEN G% = G% + 1
NEXT I%
PRINT S, U, C%, D%, E%, T, V, F%, G%, A%(3), B(2, 2)
FOR I% = 1 TO 4
FOR K% = 1 TO 4
P%(I%, K%) = I% * 10 + K%
W = W + P%(I%, K%)
NEXT K%
NEXT I%
PRINT W, P%(3, 2)
NEXT R%
