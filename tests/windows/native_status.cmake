# Host build of the entry counts and status texts: included by native/CMakeLists.txt.
