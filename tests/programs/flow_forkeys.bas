REM loops over two elements of one array are separate loops
DIM A(3)
FOR A(1) = 1 TO 2
FOR A(2) = 1 TO 3
PRINT A(1) * 10 + A(2);
PRINT ' ';
NEXT A(2)
NEXT A(1)
PRINT
PRINT A(1); A(2); A(3)
REM two-dimensional counter, the NEXT indices are expressions
DIM M%(2, 2)
R = 2
FOR M%(R, 1) = 5 TO 7
PRINT M%(2, 1);
NEXT M%(1 + 1, R - 1)
PRINT
REM the entry test looks at the element selected last: the limit A(3)
A(3) = 0
FOR A(1) = 1 TO A(3)
PRINT 'entered, A(1)='; A(1)
NEXT A(1)
PRINT 'A(1)='; A(1)
REM the key of an element is the array name and its linear index (first index fastest)
DIM B(3, 4)
FOR B7 = 1 TO 3
PRINT B7; B(2, 3); ' ';
NEXT B(2, 3)
PRINT
PRINT 'B7='; B7; ' B(2,3)='; B(2, 3)
