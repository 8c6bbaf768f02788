# velfs on TAR archives against GNU tar and bsdtar: archives they write in
# the gnu, ustar and pax formats extract to their sources, the fixtures
# list and extract as expected, archives velfs writes or changes pass both
# tools, and hostile archives write nothing outside the target.
vel_add_host_check(archive_velfs_tar_read SCRIPT velfs_tar_read.py TIMEOUT 900)
vel_add_host_check(archive_velfs_tar_write SCRIPT velfs_tar_write.py TIMEOUT 900)
# TAR inside gzip: tar and bsdtar archives and the TGZ fixtures read as the
# tools read them, and velfs's changes and new archives pass gzip and tar.
vel_add_host_check(archive_velfs_tgz SCRIPT velfs_tgz.py TIMEOUT 900)
# Long names and pax records, links, sparse files, members stored again,
# names of dots only and volume labels, in archives tar and bsdtar write.
vel_add_host_check(archive_velfs_tar_members SCRIPT velfs_tar_members.py TIMEOUT 900)
