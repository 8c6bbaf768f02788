# Host build of the file-selection lists' row rules: included by native/CMakeLists.txt.
