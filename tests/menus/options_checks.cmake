# Tests of this part are added below.
# The options dialog worked with xdotool in the shell-desktop prefix.
vel_add_host_check(options_dialog_check SCRIPT check_options_dialog.py TIMEOUT 300)
if(VEL_TARGET_RUNS)
  set_property(TEST options_dialog_check APPEND PROPERTY RESOURCE_LOCK shell_prefix)
endif()
