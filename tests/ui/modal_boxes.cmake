# Modal boxes answered with real input: the message box of an input task
# and the error box, by Enter, Esc and clicks, and the program idle while
# one stands.
vel_add_host_check(modal_boxes_check SCRIPT check_modal_boxes.py TIMEOUT 240)
if(VEL_TARGET_RUNS)
  vel_uses_display(modal_boxes_check)
  # It empties the prefix's one clipboard of text.
  set_property(TEST modal_boxes_check APPEND PROPERTY RESOURCE_LOCK x_clipboard)
endif()
