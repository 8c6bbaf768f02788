# Edit fields and the native wrappers: the windows-free text model, the
# fields and native controls on real windows, and uidemo's field page
# driven by xdotool.
vel_add_test(edit_model_test SOURCES edit_model_test.cpp LIBS vel_ui)
vel_add_test(edit_field_test SOURCES edit_field_test.cpp LIBS vel_ui)
if(VEL_TARGET_RUNS)
  vel_uses_display(edit_field_test)
endif()
vel_add_test(native_controls_test SOURCES native_controls_test.cpp LIBS vel_ui)
if(VEL_TARGET_RUNS)
  vel_uses_display(native_controls_test)
endif()
vel_add_host_check(fields_check SCRIPT check_fields.py TIMEOUT 180)
if(VEL_TARGET_RUNS)
  vel_uses_display(fields_check)
endif()
# The fields' clipboard checks share the prefix's one clipboard with the
# clipboard tests of the foundation.
if(VEL_TARGET_RUNS)
  set_property(TEST edit_field_test fields_check APPEND PROPERTY RESOURCE_LOCK x_clipboard)
endif()
