A = 1
R$ = "F"
IF 1 < 2 THEN R$ = "T"
PRINT "1 < 2 "; R$
R$ = "F"
IF 2 < 1 THEN R$ = "T"
PRINT "2 < 1 "; R$
R$ = "F"
IF 2 < 2 THEN R$ = "T"
PRINT "2 < 2 "; R$
R$ = "F"
IF 2 > 1 THEN R$ = "T"
PRINT "2 > 1 "; R$
R$ = "F"
IF 1 > 2 THEN R$ = "T"
PRINT "1 > 2 "; R$
R$ = "F"
IF 2 > 2 THEN R$ = "T"
PRINT "2 > 2 "; R$
R$ = "F"
IF 2 = 2 THEN R$ = "T"
PRINT "2 = 2 "; R$
R$ = "F"
IF 2 = 3 THEN R$ = "T"
PRINT "2 = 3 "; R$
R$ = "F"
IF 1 <= 2 THEN R$ = "T"
PRINT "1 <= 2 "; R$
R$ = "F"
IF 2 <= 2 THEN R$ = "T"
PRINT "2 <= 2 "; R$
R$ = "F"
IF 3 <= 2 THEN R$ = "T"
PRINT "3 <= 2 "; R$
R$ = "F"
IF 3 >= 2 THEN R$ = "T"
PRINT "3 >= 2 "; R$
R$ = "F"
IF 2 >= 2 THEN R$ = "T"
PRINT "2 >= 2 "; R$
R$ = "F"
IF 1 >= 2 THEN R$ = "T"
PRINT "1 >= 2 "; R$
R$ = "F"
IF 1 <> 2 THEN R$ = "T"
PRINT "1 <> 2 "; R$
R$ = "F"
IF 2 <> 2 THEN R$ = "T"
PRINT "2 <> 2 "; R$
R$ = "F"
IF 2 = 2.0 THEN R$ = "T"
PRINT "2 = 2.0 "; R$
R$ = "F"
IF 1 < 1.5 THEN R$ = "T"
PRINT "1 < 1.5 "; R$
R$ = "F"
IF 2.5 > 2 THEN R$ = "T"
PRINT "2.5 > 2 "; R$
R$ = "F"
IF -1 < 0 THEN R$ = "T"
PRINT "-1 < 0 "; R$
R$ = "F"
IF -0.0 = 0 THEN R$ = "T"
PRINT "-0.0 = 0 "; R$
R$ = "F"
IF 16777217 = 16777216.0 THEN R$ = "T"
PRINT "16777217 = 16777216.0 "; R$
R$ = "F"
IF 1 + 1 = 2 THEN R$ = "T"
PRINT "1 + 1 = 2 "; R$
R$ = "F"
IF 2 * 3 > 5 THEN R$ = "T"
PRINT "2 * 3 > 5 "; R$
R$ = "F"
IF A < -A THEN R$ = "T"
PRINT "A < -A "; R$
R$ = "F"
IF A + 1 >= 2 * A THEN R$ = "T"
PRINT "A + 1 >= 2 * A "; R$
IF A = 1 THEN PRINT "one"; PRINT " two"
IF A = 2 THEN PRINT "wrong" PRINT "wrong too"
IF A = 2 THEN REM a comment after THEN: single-line form
PRINT "after rem"
IF A = 1 THEN IF A < 2 THEN PRINT "nested single-line"
IF A = 1 THEN