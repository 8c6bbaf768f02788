# The files made by other programs that the tests read: the repository's
# own tests/fixtures, each with its source and licence in MANIFEST.tsv.
get_filename_component(VEL_FIXTURES_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/fixtures ABSOLUTE)
if(NOT EXISTS ${VEL_FIXTURES_DIR}/MANIFEST.tsv)
  message(FATAL_ERROR "The test fixtures are missing: no ${VEL_FIXTURES_DIR}/MANIFEST.tsv")
endif()
