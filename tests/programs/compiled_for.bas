REM Loops entered, passed over and stepped every way, each FOR run often
REM enough to be compiled; the counters after each loop show where it ended.
FOR R% = 1 TO 4
N% = 0
FOR I% = 1 TO R%
N% = N% + I%
NEXT I%
FOR J = R% TO 1 STEP -0.5
N% = N% + 1
NEXT J
FOR K% = 10 TO R% STEP -3
N% = N% + 100
NEXT K%
FOR L% = 1 TO 0
N% = N% + 1000
NEXT L%
FOR M = 0.5 TO R% * 0.75 STEP 0.25
N% = N% + 10000
NEXT M
FOR Q% = R% * 1.6 TO 3.5
N% = N% + 7
NEXT Q%
PRINT R%; " "; N%; " "; I%; " "; J; " "; K%; " "; L%; " "; M; " "; Q%
NEXT R%
