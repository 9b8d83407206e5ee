OPEN '/tmp/ybasic_hostile_absolute.txt' FOR OUTPUT AS FILE #1
PRINT #1; 'escaped'
