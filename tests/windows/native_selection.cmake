# Host build of the file-selection dialog's path rules: included by native/CMakeLists.txt.
