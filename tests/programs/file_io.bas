REM write numbers and a quoted string, then read them back
OPEN 'data.txt' FOR OUTPUT AS FILE #1
PRINT #1; 12, 2.5
PRINT #1, "'hello, world'"
PRINT #1; -7; ' ';
PRINT #1 8
CLOSE #1
OPEN 'data.txt' FOR INPUT AS FILE #2
INPUT #2, A%, B, C$
REM INPUT # consumes the lexeme after the last value: the 8 is gone
INPUT #2 D
REM at the end of the file the variables keep their values
E = 99
INPUT #2, F, E
CLOSE 2
PRINT A%; '|'; B; '|'; C$; '|'; D; '|'; F; '|'; E
REM a file made before the run: values separated by commas and line ends
OPEN 'given.txt' FOR INPUT AS FILE #0
INPUT #0, G, H$, K
PRINT G; '|'; H$; '|'; K
REM the name may be a string expression that starts with a literal
N = 3
OPEN 'ch' + 'an.txt' FOR OUTPUT AS FILE # N - 4
PRINT #-1; 'channel minus one'
REM opening a used channel number closes the old file first
OPEN 'first.txt' FOR OUTPUT AS FILE #1
PRINT #1; "'to first'"
OPEN 'second.txt' FOR OUTPUT AS FILE #1
PRINT #1; "'to second'"
OPEN 'first.txt' FOR INPUT AS FILE #2
INPUT #2, X$
PRINT 'read back: '; X$
REM CLOSE with a list; a channel that is not open is passed over
CLOSE 1, #2, 7, #-1
OPEN 'second.txt' FOR INPUT AS FILE #3
INPUT #3 Y$
PRINT 'read back: '; Y$
REM CLOSE alone closes every channel
OPEN 'third.txt' FOR OUTPUT AS FILE #4
PRINT #4; "'to third'"
CLOSE
OPEN 'third.txt' FOR INPUT AS FILE #4
INPUT #4 Z$
PRINT 'read back: '; Z$
CLOSE
REM KILL two files, a missing one and a name from an expression
KILL 'first.txt', 'second.txt'
KILL 'missing.txt'
W$ = 'third'
KILL W$ + '.txt'
PRINT 'done'
