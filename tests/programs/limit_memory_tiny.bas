REM a value of a byte fraction is one byte, not no limit
DIM A(10)
