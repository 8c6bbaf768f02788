# Tests of the directory browser's loader walk and rows (see the file name).
vel_add_test(browser_loader_test SOURCES browser_loader_test.cpp memory_default_root.cpp $<TARGET_OBJECTS:vel_ui_resources> TIMEOUT 300
  LIBS vel_file_window_work vel_file_windows vel_archive vel_fs_test_support)
if(VEL_TARGET_RUNS)
  # The ZIP archive and the host links come from the tree model's fixture step.
  set_tests_properties(browser_loader_test PROPERTIES FIXTURES_REQUIRED tree_model_containers)
  vel_uses_display(browser_loader_test)
  # The directories-only option is one registry value of the prefix.
  # Appended: the display lock set above must stay, or its windows would take
  # the foreground from the display checks running beside it.
  set_property(TEST browser_loader_test APPEND PROPERTY RESOURCE_LOCK browser_option)
endif()
