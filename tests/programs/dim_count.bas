DIM A(3)
A(1) = 1
PRINT A(1, 1)
