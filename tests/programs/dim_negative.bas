DIM A(3)
PRINT 'ok'
DIM B(-2)
