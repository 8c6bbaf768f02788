# Tests of the shortcut-creation dialog.
# The dialog run as the folder tree window runs it, in a task of its own,
# with stand-in shortcut files and program descriptions on real host
# folders: start states, buttons, the questions, names and the target folder.
vel_add_test(shortcut_dialog_test SOURCES shortcut_dialog_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(shortcut_dialog_test)
endif()
