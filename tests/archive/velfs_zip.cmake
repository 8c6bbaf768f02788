# velfs on ZIP archives against the host's zip, unzip and 7z: archives they
# write extract to their sources, archives velfs writes or changes pass
# their tests, hostile archives stay inside the target, and a commit that
# runs out of room leaves the old archive whole.
vel_add_host_check(archive_velfs_zip_extract SCRIPT velfs_zip_extract.py TIMEOUT 900)
vel_add_host_check(archive_velfs_zip_write SCRIPT velfs_zip_write.py TIMEOUT 900)
vel_add_host_check(archive_velfs_zip_hostile SCRIPT velfs_zip_hostile.py TIMEOUT 600)
