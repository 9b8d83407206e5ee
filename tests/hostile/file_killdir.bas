REM KILL never removes a folder, not even an empty one
KILL 'folder'
