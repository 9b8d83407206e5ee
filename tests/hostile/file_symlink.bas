REM link leads to the folder above the root
KILL 'link/sentinel.txt'
