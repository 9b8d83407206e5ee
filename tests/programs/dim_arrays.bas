DIM A(3), B$(2, 4), C%(2)
PRINT A(1); A(3); '['; B$(2, 4); ']'; C%(2)
A(3) = 1.5
B$(1, 1) = 'first'
B$(2, 4) = 'last'
C%(1) = 2.9
PRINT A(3); ' '; B$(1, 1); ' '; B$(2, 4); ' '; C%(1)
REM elements of a two-dimensional array are distinct
DIM M(2, 3)
FOR I = 1 TO 2
FOR J = 1 TO 3
M(I, J) = I * 10 + J
NEXT J
NEXT I
PRINT M(1, 1); ' '; M(2, 1); ' '; M(1, 3); ' '; M(2, 3)
REM sizes are expressions; a float size is truncated
N = 2
DIM D(N + 1, 2.9)
D(3, 2) = 7
PRINT D(3, 2)
REM indices are truncated too
PRINT M(2.9, 3.9)
REM DIM again resizes and clears
DIM A(5)
PRINT A(3); A(5)
DIM C%(1), B$(1)
PRINT C%(1); '['; B$(1); ']'
REM twenty dimensions
DIM T(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2)
T(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2) = 20
PRINT T(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2); T(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)
