# velfs on LHA archives: the fixtures list and extract to their expected
# tables (unsupported methods and levels refused cleanly), trees that jlha
# writes at each header level and method extract to their sources, lhasa
# and unar agree on those archives, and hostile headers write nothing
# outside the target.
vel_add_host_check(archive_velfs_lha_read SCRIPT velfs_lha_read.py TIMEOUT 900)
# velfs changes LHA archives (jlha's of each header level, one behind a
# program): lhasa and unar accept each result, new members are level-1
# -lh5-/-lh0-, untouched members keep their bytes, hostile names and a
# 4 GiB member are refused, a failed write-back leaves the old archive.
vel_add_host_check(archive_velfs_lha_write SCRIPT velfs_lha_write.py TIMEOUT 1200)
