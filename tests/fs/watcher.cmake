# The change watcher against real change notifications of a drive whose root
# is a scratch folder, changed from the host.
vel_add_probe(watcher_probe SOURCES watcher_probe.cpp LIBS vel_fs vel_foundation)
vel_add_host_check(fs_watcher SCRIPT watcher_check.py TIMEOUT 180)
# The check adds a drive letter to the shared test prefix and removes it
# again: programs of other checks that scan the drives meanwhile would meet
# a drive that vanishes under them, so it runs alone.
if(VEL_TARGET_RUNS)
  set_tests_properties(fs_watcher PROPERTIES RUN_SERIAL TRUE)
endif()
