# The user interface's resources, bitmap strip, label widths and texts.
vel_add_test(ui_resources_test SOURCES ui_resources_test.cpp $<TARGET_OBJECTS:vel_ui_resources> LIBS gdi32 user32)
vel_add_test(bitmap_strip_test SOURCES bitmap_strip_test.cpp $<TARGET_OBJECTS:vel_ui_resources> LIBS vel_ui)
vel_add_test(label_widths_test SOURCES label_widths_test.cpp LIBS vel_ui)
vel_add_test(ui_texts_test SOURCES ui_texts_test.cpp LIBS vel_foundation)
vel_add_host_check(ui_pictures_check SCRIPT check_ui_pictures.py TIMEOUT 60)
vel_add_host_check(bitmap_strip_check SCRIPT check_bitmap_strip.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  # Loading cursors and bitmaps and measuring fonts start Wine's display
  # driver, which must not meet the window checks' real input.
  vel_uses_display(ui_resources_test bitmap_strip_test label_widths_test bitmap_strip_check)
endif()
