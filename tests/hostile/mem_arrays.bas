REM arrays of a million elements each, one after another
DIM A(1000000)
DIM B(1000000)
DIM C(1000000)
DIM D(1000000)
DIM E(1000000)
