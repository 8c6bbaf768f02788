# Where the archives made by other programs lie (the shared fixtures with
# their manifest): VEL_FIXTURES in the environment, else the shared folder
# beside the checkout, else the machine's shared folder.
if(DEFINED ENV{VEL_FIXTURES})
  set(VEL_FIXTURES_DIR $ENV{VEL_FIXTURES})
elseif(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../../shared/fixtures/MANIFEST.tsv)
  get_filename_component(VEL_FIXTURES_DIR ${CMAKE_CURRENT_LIST_DIR}/../../shared/fixtures ABSOLUTE)
else()
  set(VEL_FIXTURES_DIR /work/shared/fixtures)
endif()
