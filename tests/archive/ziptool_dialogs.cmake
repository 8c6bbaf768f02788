# The ZIP tools' dialogs and the windows of their runs (progress, disk
# prompt), driven by their events; span and join runs from the dialogs.
vel_add_test(zip_tool_windows_test SOURCES ziptool_dialogs/zip_tool_windows_test.cpp
  ziptool_dialogs/zip_tool_dialogs_test.cpp
  $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_ziptool_dialogs vel_file_windows vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(zip_tool_windows_test)
endif()
