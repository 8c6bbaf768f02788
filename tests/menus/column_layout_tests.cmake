# Tests of this part are added below.
vel_add_test(column_layout_dialog_test SOURCES column_layout_dialog_test.cpp LIBS vel_column_layout_dialog)
if(VEL_TARGET_RUNS)
  vel_uses_display(column_layout_dialog_test)
endif()
