# Containers and strings changed while other tasks run at every switch point.
vel_add_test(switch_safety_test SOURCES switch_safety_test.cpp LIBS vel_foundation)
