vel_add_test(input_checks_test SOURCES input_checks_test.cpp LIBS vel_ui)
vel_add_test(input_text_rules_test SOURCES input_text_rules_test.cpp LIBS vel_ui)
vel_add_test(box_layout_test SOURCES box_layout_test.cpp LIBS vel_ui)
