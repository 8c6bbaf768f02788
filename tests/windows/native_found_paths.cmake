# Host build of the found list's path rules: included by native/CMakeLists.txt.
