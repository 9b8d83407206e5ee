REM An element read by an index one past the one just stored, part-way
REM through a loop: at the last turn it lies past the array, and the read
REM gives error 59 with the lines of the text, whether it runs from its
REM text or as compiled code.
DIM A(3)
FOR I% = 1 TO 3
A(I%) = I% / 2
S = S + A(I% + 1)
NEXT I%
PRINT S
