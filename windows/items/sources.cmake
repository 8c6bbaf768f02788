# The item commands: the key vocabulary shared by file windows, trees and dialogs, the operand lists, the item context menu and the CD door.
# Sources of the file-window work library (windows/links), beside this file.
list(APPEND VEL_FILE_WINDOW_WORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/items_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/item_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/item_command_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/item_operands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/item_context_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cd_door.cpp
)
