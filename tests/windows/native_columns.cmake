# Host build of the column arithmetic and sort keys: included by native/CMakeLists.txt.
