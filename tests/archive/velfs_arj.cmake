# velfs on ARJ archives: the fixtures extract to their tables (garbled ones
# with their password, volume and cut ones refused with their reasons),
# trees that arj packs with each method extract to their sources, and
# hostile headers write nothing outside the target.
vel_add_host_check(archive_velfs_arj_read SCRIPT velfs_arj_read.py TIMEOUT 900)
# velfs changes ARJ archives: arj accepts each result and extracts the
# expected tree, untouched members keep their bytes, garbled members pass
# arj with the password, and refused changes leave the archive as it was.
vel_add_host_check(archive_velfs_arj_write SCRIPT velfs_arj_write.py TIMEOUT 1200)
