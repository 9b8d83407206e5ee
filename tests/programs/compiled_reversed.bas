REM A literal or scalar on the left of an operation whose right operand is
REM an expression of its own: the first pass runs from the text, the second
REM compiled; both print the same, the signs of NaNs included (a float
REM operation takes the sign of the NaN on its left).
A = 1000000.0 * 1000000.0 * 1000000.0 * 1000000.0 * 1000000.0 * 1000000.0 * 1000000.0
B = A - A
C = -B
DIM E%(3)
E%(2) = 40
FOR I% = 1 TO 2
PRINT A, B, C
PRINT C + (B * 1), C * (B + 0), C - (B * 2), 3 - (B * 2)
X% = 7
PRINT 2147483647 - (X% - 5), X% - (X% / 3) * 3, 5 * (X% + 1), 5 + (X% * X%)
PRINT -2147483647 - (X% + 2147483647), X% * (65536 * 32768 + X%), X% + E%(I% + 1)
S = 2.5
PRINT S - (I% * 0.5), S * (I% + 1.5), S + I% * 0.5, 1.5 - (S * S), 0.1 + (S * 3)
NEXT I%
