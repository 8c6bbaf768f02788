# Tests of the file windows' drops, listing texts and drop-file blocks.
# The listing lines without a window, on the target as well (the host build
# runs them under the sanitizers: native_listing.cmake).
vel_add_test(listing_layout_test SOURCES listing_layout_test.cpp ${PROJECT_SOURCE_DIR}/windows/listing/listing_layout.cpp
  ${PROJECT_SOURCE_DIR}/windows/entrylist/entry_row_texts.cpp ${PROJECT_SOURCE_DIR}/windows/status/status_texts.cpp)
