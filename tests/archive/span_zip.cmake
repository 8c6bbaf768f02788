# Spanning a ZIP archive over disks. The stored options and disk labels:
vel_add_test(archive_span_zip_options_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ziptools/span_zip_options_test.cpp
  LIBS vel_ziptools ${VEL_ARCHIVE_TEST_LIBS})
# velfs span onto numbered floppy images: the parts pass fsck.fat, carry
# their labels, join with zip -s 0 into an archive unzip and 7z accept, and
# keep headers whole and central headers pointing at their local headers;
# disks that fill early or up to their end, a read-only disk, the label
# question on a fixed drive, and a refused source.
vel_add_host_check(archive_velfs_span SCRIPT velfs_span.py TIMEOUT 600)
