# The keys, mouse actions and status-line controls of the file windows.
# The key table and the operand choice are free of windows: the tests take
# them as they are.
add_library(vel_window_key_rules OBJECT ${CMAKE_CURRENT_LIST_DIR}/list_key_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/item_operand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_drag_choice.cpp)
target_compile_options(vel_window_key_rules PRIVATE ${VEL_PRODUCT_FLAGS} -Werror)
target_include_directories(vel_window_key_rules PUBLIC ${PROJECT_SOURCE_DIR})
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  $<TARGET_OBJECTS:vel_window_key_rules>
  ${CMAKE_CURRENT_LIST_DIR}/keys_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_hand_over.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_line_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_item.cpp
)
