DIM A('3')
