# Tests of the file windows' keys.
# The key table and the choice of the operand by the marks.
vel_add_test(window_keys_test SOURCES window_keys_test.cpp $<TARGET_OBJECTS:vel_window_key_rules>)
# Keys, right clicks and status lines of directory windows by real input.
vel_add_host_check(window_keys_check SCRIPT check_window_keys.py TIMEOUT 400)
if(VEL_TARGET_RUNS)
  # It runs velwin_rec in the one shell-desktop prefix, as the app checks do.
  set_tests_properties(window_keys_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
