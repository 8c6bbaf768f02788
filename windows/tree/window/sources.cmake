# The tree window: menus, caption texts, commands, drops, options and the list of tree windows.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
)
