REM Strings: joining, lengths, comparing and converting
FIRST$ = "Ada"
LAST$ = "Lovelace"
FULL$ = FIRST$ + " " + LAST$
PRINT FULL$; " has "; LEN%(FULL$); " characters"
REM a bar of stars as long as each number
FOR I% = 1 TO 5
BAR$ = ""
FOR J% = 1 TO I% * 2
BAR$ = BAR$ + "*"
NEXT J%
PRINT D2STR$(I% * 2); ": "; BAR$
NEXT I%
REM joining words from an array and finding the longest
DIM W$(5)
W$(1) = "pear"
W$(2) = "apple"
W$(3) = "plum"
W$(4) = "fig"
W$(5) = "cherry"
S$ = W$(1)
LONGEST$ = W$(1)
FOR I% = 2 TO 5
S$ = S$ + ", " + W$(I%)
IF LEN%(W$(I%)) > LEN%(LONGEST$) THEN LONGEST$ = W$(I%)
NEXT I%
PRINT "Fruit: "; S$
PRINT "Longest: "; LONGEST$
IF W$(3) = "plum" THEN PRINT "The third is a plum"
REM numbers to text and back
PRINT "255 in hex is "; D2HEXSTR$(255)
N% = STR2INT%("42 apples") + 1
PRINT "42 apples and one more make "; N%
