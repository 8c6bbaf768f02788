vel_add_probe(probe_clipboard SOURCES probe_clipboard.cpp LIBS vel_foundation)
# Each hand-over may take a minute on a loaded machine before it counts as failed.
vel_add_host_check(check_clipboard SCRIPT check_clipboard.py TIMEOUT 360)
if(VEL_TARGET_RUNS)
  # One clipboard per display: tests that use it must not run at the same time.
  set_tests_properties(clipboard_test check_clipboard PROPERTIES RESOURCE_LOCK x_clipboard)
endif()
