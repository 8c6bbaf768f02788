# Tests of this part are added below.
# The options dialog worked with xdotool in the shell-desktop prefix.
vel_add_host_check(options_dialog_check SCRIPT check_options_dialog.py TIMEOUT 300)
if(VEL_TARGET_RUNS)
  set_property(TEST options_dialog_check APPEND PROPERTY RESOURCE_LOCK shell_prefix)
endif()
vel_add_host_check(options_program_check SCRIPT check_options_program.py TIMEOUT 300)
if(VEL_TARGET_RUNS)
  set_property(TEST options_program_check APPEND PROPERTY RESOURCE_LOCK shell_prefix)
endif()
vel_add_host_check(options_drives_check SCRIPT check_options_drives.py TIMEOUT 300)
if(VEL_TARGET_RUNS)
  set_property(TEST options_drives_check APPEND PROPERTY RESOURCE_LOCK shell_prefix)
endif()
