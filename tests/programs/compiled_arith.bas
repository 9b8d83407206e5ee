REM The same computations three times: the first pass runs from the text,
REM the others as compiled statements; every pass prints the same values.
DIM V(3, 2), W%(4)
FOR K% = 1 TO 3
A% = 2147483647 + K% - K% + 1
B% = (-2147483647 - 1) / -1
C% = -(-2147483647 - 1)
D% = 2 ^ 31
E% = (-2) ^ 31
F = 2.0 ^ 0.5
G% = 65536 * 65536
H% = 99999999999.0 * 2
I% = -99999999999.0
J% = 7 / 2.0
L = 7 / 2
M = 1 / 3.0 + 0
N% = 7 - (7 / 3) * 3
O = -2 ^ 2
P% = 2.9
Q% = -2.9
R = 16777217 + 0.0
S = 0.1 + 0.2
T% = 0 ^ 0
U = 2.0 ^ -2 ^ 2
X = X + 1
Y% = Y% - 7 * K%
V(K% + 0.3, 2) = K% * 1.5
W%(V(K%, 2)) = K%
Z = V(1, 2) + V(K%, 2) / 3 - W%(1.9)
MX% = 2147483647
MN% = -2147483647 - 1
AB% = MX% + K%
AC% = MN% - 1
AD% = MX% - 2147483647 + K%
AE% = (MX% + 1) + (MN% - 2)
PRINT A%; " "; B%; " "; C%; " "; D%; " "; E%; " "; F; " "; G%; " "; H%; " "; I%
PRINT J%; " "; L; " "; M; " "; N%; " "; O; " "; P%; " "; Q%; " "; R; " "; S; " "; T%; " "; U
PRINT X; " "; Y%; " "; Z; " "; W%(1); " "; W%(3); " "; W%(4)
PRINT AB%; " "; AC%; " "; AD%; " "; AE%
NEXT K%
FOR F = 0.5 TO 2 STEP 0.5
G% = G% + F
NEXT F
FOR I% = 10 TO 1 STEP -2.5
H = H + I%
NEXT I%
PRINT F; " "; G%; " "; I%; " "; H
