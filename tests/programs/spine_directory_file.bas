REM the program file named on the command line is a directory
PRINT "not run"
