X = 1
DIM P(2), X(5)
