# Tests of the file windows' placement.
# The free-area search, the edge, halves and remembered-place choices and the
# re-layout rounds, on plain rectangles and steps.
vel_add_test(placement_search_test SOURCES placement_search_test.cpp ../../windows/placement/placement_search.cpp)
vel_add_test(placement_relayout_test SOURCES placement_relayout_test.cpp ../../windows/placement/relayout_loop.cpp)
# Placement in the program: remembered positions in the configuration, the
# modes among real windows, the minimised windows' strip, the side keys.
vel_add_test(placement_test SOURCES placement_test.cpp LIBS vel_file_window_work)
if(VEL_TARGET_RUNS)
  vel_uses_display(placement_test)
endif()
# Placement in velwin_rec on the shell desktop: the modes by real windows,
# the side keys and the remembered positions with a damaged record.
vel_add_host_check(window_placement_check SCRIPT check_window_placement.py TIMEOUT 600)
if(VEL_TARGET_RUNS)
  set_tests_properties(window_placement_check PROPERTIES RESOURCE_LOCK shell_prefix)
endif()
