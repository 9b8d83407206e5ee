REM a file read past its end stays at its end: INPUT # then takes nothing
A = 0
B = 0
C = 0
OPEN 'in.txt' FOR INPUT AS FILE #1
INPUT #1, A
INPUT #1, B
INPUT #1, C
PRINT A; ' '; B; ' '; C
CLOSE
