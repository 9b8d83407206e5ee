REM Comparisons of every relation, int against int, float and a mix, in
REM block and one-line IFs, each run often enough to be compiled.
FOR K% = 1 TO 4
IF K% < 2 THEN A% = A% + 1
IF K% > 2.5 THEN B% = B% + 1
IF K% = 3 THEN
C% = C% + 1
ELSE
C% = C% + 10
ENDIF
IF K% * 0.5 <= 1 THEN D% = D% + 1
IF 2 >= K% THEN
E% = E% + 1
ENDIF
IF K% <> 3.0 THEN F% = F% + 1
IF -K% < -2 THEN GOSUB 100
NEXT K%
PRINT A%; B%; C%; D%; E%; F%; G%
END
100 REM count the calls
G% = G% + 1
RETURN
