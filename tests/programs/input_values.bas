X = 41
Z = 6
U = 5
INPUT A, B, C
INPUT D, S$
INPUT T$ E
INPUT I%
INPUT P
INPUT Q, R
INPUT Y, Z, U PRINT "the next statement runs"
INPUT U
PRINT A; " "; B; " "; C; " "; D; "|"; S$; "|"; T$; "|"; E
PRINT I%; " "; P; " "; Q; " "; R; " "; Y; " "; Z; " "; U
PRINT "still running"
