# Tests of the file windows' items: the item keys' Commands, the operand
# lists, the context menu's lock hand-over, the CD door, the other window's
# path and the operand texts.
vel_add_test(item_commands_test SOURCES item_commands_test.cpp cd_door_test.cpp
  LIBS vel_file_window_work)
vel_add_test(other_window_path_test SOURCES other_window_path_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  LIBS vel_file_window_work)
if(VEL_TARGET_RUNS)
  vel_uses_display(other_window_path_test)
endif()
# The table's choices, also built for the host (native_items.cmake).
vel_add_test(item_rules_test SOURCES item_rules_test.cpp LIBS vel_file_window_work)
# On real directory windows in a scratch folder of the build drive.
vel_add_test(item_windows_test SOURCES item_windows_test.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(item_windows_test)
endif()
