# Tests of this part are added below.
vel_add_test(column_layout_dialog_test SOURCES column_layout_dialog_test.cpp LIBS vel_column_layout_dialog)
if(VEL_TARGET_RUNS)
  vel_uses_display(column_layout_dialog_test)
endif()
vel_add_host_check(column_layout_check SCRIPT check_column_layout.py TIMEOUT 300)
if(VEL_TARGET_RUNS)
  set_property(TEST column_layout_check APPEND PROPERTY RESOURCE_LOCK shell_prefix)
endif()
