KILL ''
