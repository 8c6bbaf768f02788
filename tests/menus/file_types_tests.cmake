# The file-type associations dialog: its GoogleTest program against the
# test prefix's registry, and its check in the shell desktop.
vel_add_test(file_types_dialog_test SOURCES file_types_dialog_test.cpp LIBS vel_file_types_dialog vel_app_programs)
if(VEL_TARGET_RUNS)
  vel_uses_display(file_types_dialog_test)
endif()
# velwin_rec chooses a given path where a path field's browse button asks.
if(TARGET velwin_rec)
  target_sources(velwin_rec PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_types_rec.cpp)
endif()
vel_add_host_check(file_types_check SCRIPT check_file_types.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  set_property(TEST file_types_check APPEND PROPERTY RESOURCE_LOCK shell_prefix)
endif()
