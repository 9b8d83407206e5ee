REM (j) host calls: the inner loop calls a function of the host a thousand
REM times and adds up its results.  MIX% is not a built-in: bench/ybhost.cpp,
REM a host program of the library, registers it (setuserfunint) and runs
REM this file.  MIX%(A, B) is (A * 31 + B) mod 1000.
FOR R% = 1 TO @R@
C% = 0
FOR I% = 1 TO 100
FOR K% = 1 TO 10
C% = C% + MIX%(I%, K%)
NEXT K%
NEXT I%
NEXT R%
PRINT C%
