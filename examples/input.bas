REM INPUT reads the input: in the playground, the input box, then what is typed.
REM Give a text in quotes and a number, one a line, for example "Ada" and 5
REM INPUT assigns to variables that exist, so they are set first
NAME$ = ""
N% = 0
PRINT "What is your name?"
INPUT NAME$
PRINT "How many stars?"
INPUT N%
IF NAME$ = "" THEN NAME$ = "stranger"
STARS$ = ""
FOR I% = 1 TO N%
STARS$ = STARS$ + "*"
NEXT I%
PRINT "Hello, "; NAME$; "! "; STARS$
