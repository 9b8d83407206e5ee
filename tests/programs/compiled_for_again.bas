REM One counter begun again and again by three loops: two with int limits
REM counting down and up by steps that change with every turn, one with a
REM float limit; the counter after each loop shows where it ended.
FOR R% = 1 TO 6
N% = 0
IF R% - (R% / 2) * 2 = 0 THEN
FOR I% = R% TO 1 STEP -R% / 2
N% = N% + I%
NEXT I%
ELSE
FOR I% = 1 TO R% * 2 STEP R%
N% = N% + I% * 10
NEXT I%
ENDIF
M% = I%
FOR I% = 1 TO R% * 1.5
N% = N% + 100
NEXT I%
PRINT R%; " "; N%; " "; M%; " "; I%
NEXT R%
