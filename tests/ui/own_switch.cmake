# Window tests whose windows live in tasks, run once more on the task switch
# of our own instead of fibers.
if(VEL_TARGET_RUNS)
  foreach(test_name input_loop_test window_base_test message_box_test)
    add_test(NAME ${test_name}_own_switch COMMAND ${test_name})
    vel_set_test_timeout(${test_name}_own_switch "")
    set_tests_properties(${test_name}_own_switch PROPERTIES ENVIRONMENT VELWIN_TASK_SWITCH=own)
    vel_uses_display(${test_name}_own_switch)
  endforeach()
endif()
