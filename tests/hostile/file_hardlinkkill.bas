REM linked.txt is a second name of a file beside the root: it is not removed
KILL 'linked.txt'
