R$ = "F"
IF "ab" < "bc" THEN R$ = "T"
PRINT 1; R$
R$ = "F"
IF "abc" < "abd" THEN R$ = "T"
PRINT 2; R$
R$ = "F"
IF "abc" > "abd" THEN R$ = "T"
PRINT 3; R$
R$ = "F"
IF "abc" <= "abd" THEN R$ = "T"
PRINT 4; R$
R$ = "F"
IF "abc" >= "abd" THEN R$ = "T"
PRINT 5; R$
R$ = "F"
IF "a" < "bc" THEN R$ = "T"
PRINT 6; R$
R$ = "F"
IF "ab" < "b" THEN R$ = "T"
PRINT 7; R$
R$ = "F"
IF "" < "a" THEN R$ = "T"
PRINT 8; R$
R$ = "F"
IF "b" > "a" THEN R$ = "T"
PRINT 9; R$
R$ = "F"
IF "ba" > "a" THEN R$ = "T"
PRINT 10; R$
R$ = "F"
IF "b" > "ab" THEN R$ = "T"
PRINT 11; R$
R$ = "F"
IF "é" < "a" THEN R$ = "T"
PRINT 12; R$
R$ = "F"
IF "abc" = "abc" THEN R$ = "T"
PRINT 13; R$
R$ = "F"
IF "abc" = "ab" THEN R$ = "T"
PRINT 14; R$
R$ = "F"
IF "abc" <> "ab" THEN R$ = "T"
PRINT 15; R$
R$ = "F"
IF "" = "" THEN R$ = "T"
PRINT 16; R$
R$ = "F"
IF "a" + "b" = "ab" THEN R$ = "T"
PRINT 17; R$
