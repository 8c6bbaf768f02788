# Where the user interface's pictures are drawn at build time, and their
# files: read by this folder, which draws them, and by the program resources
# (app/), which compile ui_resources.rc again together with the drawn icons.
set(VEL_UI_PICTURES_DIR ${PROJECT_BINARY_DIR}/ui/resources/pictures)
set(VEL_UI_PICTURES ${VEL_UI_PICTURES_DIR}/bitmap_strip.bmp ${VEL_UI_PICTURES_DIR}/program.ico)
foreach(cursor RANGE 20 29)
  list(APPEND VEL_UI_PICTURES ${VEL_UI_PICTURES_DIR}/cursor_${cursor}.cur)
endforeach()
