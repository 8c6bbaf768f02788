# Host build of the directory browser's rows and filter: included by native/CMakeLists.txt.
