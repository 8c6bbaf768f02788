# The tree list control: rows, boxes, expansion, keys and the caption band.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
)
