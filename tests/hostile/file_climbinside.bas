REM a name that climbs and comes back is refused too
OPEN 'a/../x.txt' FOR OUTPUT AS FILE #1
