# The file-type associations dialog: its GoogleTest program against the
# test prefix's registry, and its check in the shell desktop.
vel_add_test(file_types_dialog_test SOURCES file_types_dialog_test.cpp LIBS vel_file_types_dialog)
if(VEL_TARGET_RUNS)
  vel_uses_display(file_types_dialog_test)
endif()
