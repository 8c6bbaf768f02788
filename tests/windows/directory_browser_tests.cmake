# Tests of the file dialogs (see the file name).
# The directory browser on a host folder: modes, typed prefixes and
# wildcards through the real input loop, the mask, the option box and its
# registry value, accepted results, the status line's 64-bit total, drops.
vel_add_test(directory_browser_test SOURCES directory_browser_test.cpp $<TARGET_OBJECTS:vel_ui_resources>
  TIMEOUT 300 LIBS vel_file_window_work vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  vel_uses_display(directory_browser_test)
  # The directories-only option is one registry value of the prefix.
  # Appended: the display lock set above must stay, or its windows would take
  # the foreground from the display checks running beside it.
  set_property(TEST directory_browser_test APPEND PROPERTY RESOURCE_LOCK browser_option)
endif()
# The browser by real keys and clicks in velwin_rec in the shell-desktop
# prefix: typed prefixes and wildcards against find, Enter on a path, the
# option box and its registry value, the item context menu, a link loop.
vel_add_host_check(directory_browser_check SCRIPT check_directory_browser.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  set_tests_properties(directory_browser_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
