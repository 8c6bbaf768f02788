# velfs on LHA archives: the fixtures list and extract to their expected
# tables (unsupported methods and levels refused cleanly), trees that jlha
# writes at each header level and method extract to their sources, lhasa
# and unar agree on those archives, and hostile headers write nothing
# outside the target.
vel_add_host_check(archive_velfs_lha_read SCRIPT velfs_lha_read.py TIMEOUT 900)
