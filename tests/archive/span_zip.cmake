# Spanning a ZIP archive over disks (the stored options and disk labels are
# tested by ziptools/span_zip_options_test.cpp, which ziptools/ lists).
# velfs span onto numbered floppy images: the parts pass fsck.fat, carry
# their labels, join with zip -s 0 into an archive unzip and 7z accept, and
# keep headers whole and central headers pointing at their local headers;
# disks that fill early or up to their end, a read-only disk, the label
# question on a fixed drive, a tree zip wrote to a pipe, and a refused
# source.
vel_add_host_check(archive_velfs_span SCRIPT velfs_span.py TIMEOUT 600)
