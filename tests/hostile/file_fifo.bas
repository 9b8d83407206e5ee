REM a FIFO in the root is not opened: no waiting for a writer that never comes
OPEN 'pipe' FOR INPUT AS FILE #1
INPUT #1, A%
