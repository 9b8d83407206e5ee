REM exactly as many statements as the limit allows
A% = 1
B% = 2
PRINT A% + B%
