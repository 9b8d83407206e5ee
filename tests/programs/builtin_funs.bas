REM one-number functions accept an int or a float
PRINT ABS(-3); ' '; ABS(-2.5); ' '; ABS(0); ' '; ABS(-7) / 2
PRINT SIN(0); ' '; COS(0); ' '; ATN(1) * 4; ' '; SQR(16); ' '; SQR(2)
PRINT EXP(0); ' '; EXP(1); ' '; LOG(1); ' '; LOG(EXP(2)); ' '; LOG10(1000); ' '; LOG10(0.01)
REM no domain check
PRINT LOG(0); ' '; LOG10(0); ' '; EXP(100)
REM INT% is the ceiling
PRINT INT%(2.3); ' '; INT%(-2.7); ' '; INT%(2); ' '; INT%(-0.5); ' '; INT%(2.0001); ' '; INT%(-3)
PRINT INT%(3000000000.0); ' '; INT%(-3000000000.0)
PRINT SGN%(-0.5); ' '; SGN%(0); ' '; SGN%(0.0); ' '; SGN%(4); ' '; SGN%(-9)
REM LEN% takes the first string whatever its position, further arguments are ignored
PRINT LEN%('abc'); ' '; LEN%(''); ' '; LEN%(5, 'four', 'x'); ' '; LEN%('a b' + 'c')
REM D2STR$ prefers a float, then an int, else gives the empty text
PRINT D2STR$(2.5); '|'; D2STR$(7); '|'; D2STR$(); '|'; D2STR$('x'); '|'; D2STR$(1, 0.5); '|'; D2STR$('x', -3)
PRINT D2STR$(1000000.0); '|'; D2STR$(0.1); '|'; D2STR$(1.0 / 3)
REM D2HEXSTR$ writes an int as unsigned lower-case hex
PRINT D2HEXSTR$(255); '|'; D2HEXSTR$(-1); '|'; D2HEXSTR$(0); '|'; D2HEXSTR$(0XABC); '|'; D2HEXSTR$(2.5); '|'; D2HEXSTR$()
REM STR2INT% and STR2FLOAT read the longest number at the start, else 0
PRINT STR2INT%('  42abc'); ' '; STR2INT%('12.7'); ' '; STR2INT%('0x1F'); ' '; STR2INT%('-5'); ' '; STR2INT%('abc'); ' '; STR2INT%(); ' '; STR2INT%(42)
PRINT STR2FLOAT('abc'); ' '; STR2FLOAT(' 2.5e2x'); ' '; STR2FLOAT('-1.25'); ' '; STR2FLOAT('.5'); ' '; STR2FLOAT()
REM RND ignores its arguments and stays within 0 and 1
BAD% = 0
FOR I% = 1 TO 200
R = RND('x', 1, 2.5)
IF R < 0 THEN BAD% = BAD% + 1
IF R > 1 THEN BAD% = BAD% + 1
NEXT I%
R = RND
PRINT 'RND out of range: '; BAD%
REM DAT$ is month-day-year, CLK$ is hours:minutes:seconds
D$ = DAT$
M% = STR2INT%(D$)
IF M% >= 1 THEN IF M% <= 12 THEN PRINT 'month ok'
IF LEN%(D$) >= 8 THEN IF LEN%(D$) <= 10 THEN PRINT 'date length ok'
T$ = CLK$()
H% = STR2INT%(T$)
IF H% >= 0 THEN IF H% <= 23 THEN PRINT 'hour ok'
IF LEN%(T$) >= 5 THEN IF LEN%(T$) <= 8 THEN PRINT 'time length ok'
