vel_add_probe(file_types_probe SOURCES file_types_probe.cpp LIBS vel_foundation)
vel_add_host_check(file_types_agree_with_reg_and_ftype SCRIPT check_file_types.py TIMEOUT 300)
if(VEL_TARGET_RUNS)
  # Both write and delete the one machine-wide program start value.
  set_tests_properties(registry_test file_types_agree_with_reg_and_ftype
                       PROPERTIES RESOURCE_LOCK velwin_program_start_entry)
endif()
