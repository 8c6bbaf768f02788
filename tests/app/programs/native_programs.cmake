# Host build of the program header readers: included by native/CMakeLists.txt.
