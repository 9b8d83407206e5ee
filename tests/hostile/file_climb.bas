REM the sentinel lies beside the file root
KILL '../sentinel.txt'
