# The editor's dialogs by their events: the find dialog's bits and history,
# the tab-width picker, the number entry's refusal and the file-name
# dialog's kinds on a real listing.
vel_add_test(editor_dialogs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  TIMEOUT 300 LIBS vel_editor_dialogs vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(editor_dialogs_test)
endif()
# The find dialogs under real input (xdotool) in a small program of their own.
vel_add_probe(editor_dialogs_probe SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_probe.cpp $<TARGET_OBJECTS:vel_global_new>
  LIBS vel_editor_dialogs vel_ui_resources)
target_link_options(editor_dialogs_probe PRIVATE -mconsole)
vel_add_host_check(editor_dialogs_find_check SCRIPT dialogs_check_find.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  vel_uses_display(editor_dialogs_find_check)
endif()
