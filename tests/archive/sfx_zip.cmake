# Self-extracting programs. The replacing target the program is written to,
# and the program path a source suggests:
foreach(test_name replacement_target_test sfx_target_test)
  vel_add_test(archive_${test_name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/ziptools/${test_name}.cpp
    LIBS vel_ziptools ${VEL_ARCHIVE_TEST_LIBS})
endforeach()
# velfs sfx against Info-ZIP, 7-Zip, unar, lhasa and mtools, and its ZIP
# programs extracting themselves under windrive.
vel_add_host_check(archive_velfs_sfx SCRIPT ziptools/velfs_sfx_check.py TIMEOUT 600)
