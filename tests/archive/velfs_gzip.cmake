# velfs on gzip files against the host's gzip and pigz: files they and
# Python write read like gzip -dc reads them, the fixtures as the peers
# read them, damaged files fail with their cause; files velfs replaces or
# renames pass gzip -t and keep their header fields.
vel_add_host_check(archive_velfs_gzip_read SCRIPT velfs_gzip_read.py TIMEOUT 900)
vel_add_host_check(archive_velfs_gzip_write SCRIPT velfs_gzip_write.py TIMEOUT 900)
