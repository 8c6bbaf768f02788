# The ZIP tools' dialogs and the windows of their runs (progress, disk
# prompt), driven by their events; span and join runs from the dialogs.
vel_add_test(zip_tool_windows_test SOURCES ziptool_dialogs/zip_tool_windows_test.cpp
  ziptool_dialogs/zip_tool_dialogs_test.cpp
  $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_ziptool_dialogs vel_file_windows vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(zip_tool_windows_test)
endif()
# The span and join dialogs in velwin_rec, driven by xdotool: presets, the
# disk-size boxes, the disk prompt's kept place, cancel in the progress
# window, and a span onto disk images joined back.
vel_add_host_check(zip_tool_dialogs_check SCRIPT ziptool_dialogs/check_zip_tool_dialogs.py TIMEOUT 300)
if(VEL_TARGET_RUNS)
  set_tests_properties(zip_tool_dialogs_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
