# The task switch of our own: its routine on the test's stacks, the choice
# between it and fibers, and the task tests run once more on it.
vel_add_test(stack_switch_test SOURCES stack_switch_test.cpp LIBS vel_foundation)
vel_add_test(task_switch_test SOURCES task_switch_test.cpp LIBS vel_foundation)
if(VEL_TARGET_RUNS)
  foreach(test_name tasks_test task_ring_test task_switch_test task_lock_test worker_threads_test switch_safety_test save_context_test)
    add_test(NAME ${test_name}_own_switch COMMAND ${test_name})
    vel_set_test_timeout(${test_name}_own_switch "")
    set_tests_properties(${test_name}_own_switch PROPERTIES ENVIRONMENT VELWIN_TASK_SWITCH=own)
  endforeach()
endif()
