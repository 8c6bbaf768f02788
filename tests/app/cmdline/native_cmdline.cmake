# Host build of the command line's name tables: included by native/CMakeLists.txt.
