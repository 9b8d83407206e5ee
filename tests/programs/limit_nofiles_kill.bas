KILL 'given.txt'
