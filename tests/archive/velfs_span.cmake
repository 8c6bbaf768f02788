# velfs span onto numbered floppy images: the parts pass fsck.fat, carry
# their labels, join with zip -s 0 into an archive unzip and 7z accept, and
# keep headers whole and central headers pointing at their local headers;
# early-full and read-only disks, and a refused source.
vel_add_host_check(archive_velfs_span SCRIPT velfs_span.py TIMEOUT 600)
