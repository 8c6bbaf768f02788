# Host build of the shortcut name rules: included by native/CMakeLists.txt.
