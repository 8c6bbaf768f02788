# velfs on RAR archives: the fixtures list and extract to their expected
# tables (encrypted ones with their passwords, volume sets, other versions
# and damaged ones refused cleanly), Unix modes, hostile headers.
vel_add_host_check(archive_velfs_rar_read SCRIPT velfs_rar_read.py TIMEOUT 900)
# velfs writes and changes RAR archives: lsar/unar and bsdtar accept each
# result and extract it as it was put in, comments and end blocks stay,
# untouched members keep their bytes, a failed write-back leaves the old
# archive.
vel_add_host_check(archive_velfs_rar_write SCRIPT velfs_rar_write.py TIMEOUT 1200)
# Solid archives packed with the compressor's state carried over: unar
# extracts them, velfs decodes a member with those in front of it, takes a
# member decoded before from its cache, passes over directories and starts
# the stream again after a damaged member.
vel_add_probe(rar_solid_probe SOURCES rar_solid_probe.cpp LIBS vel_archive vel_codec vel_foundation)
vel_add_host_check(archive_velfs_rar_solid SCRIPT velfs_rar_solid.py TIMEOUT 600)
