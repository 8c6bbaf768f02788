# Tests of this part are added below.
vel_add_test(file_set_dialog_test SOURCES file_set_dialog_test.cpp LIBS vel_dragdrop_formats vel_file_set_dialog)
if(VEL_TARGET_RUNS)
  vel_uses_display(file_set_dialog_test)
  # The paste test puts a drop-file block on the display's one clipboard.
  set_property(TEST file_set_dialog_test APPEND PROPERTY RESOURCE_LOCK x_clipboard)
endif()
# Two file-set dialogs of velwin_rec sharing their named sets, by real input.
vel_add_host_check(file_sets_check SCRIPT check_file_sets.py TIMEOUT 300)
if(VEL_TARGET_RUNS)
  set_property(TEST file_sets_check APPEND PROPERTY RESOURCE_LOCK shell_prefix)
endif()
