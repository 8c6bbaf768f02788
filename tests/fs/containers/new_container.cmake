# New archives and disk images against the formats' own tools (unzip, gzip,
# tar, arj, lhasa, lsar, fsck.fat, minfo).
# The empty archives' bytes come from the archive engine.
vel_add_probe(new_container_probe SOURCES new_container_probe.cpp LIBS vel_archive vel_codec vel_fs vel_foundation)
vel_add_host_check(fs_new_container_tools SCRIPT new_container_check.py TIMEOUT 300)
