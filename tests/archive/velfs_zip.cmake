# velfs on ZIP archives against the host's zip, unzip and 7z: archives they
# write extract to their sources, archives velfs writes or changes pass
# their tests, hostile archives stay inside the target, and a commit that
# runs out of room leaves the old archive whole; velfs processes running at
# once never take each other's temporary files or lose a change; files that
# open as no archive leave no file system alive; names in OEM and UTF-8
# both ways; each failure names its real cause.
vel_add_host_check(archive_velfs_zip_extract SCRIPT velfs_zip_extract.py TIMEOUT 900)
vel_add_host_check(archive_velfs_zip_write SCRIPT velfs_zip_write.py TIMEOUT 900)
vel_add_host_check(archive_velfs_zip_hostile SCRIPT velfs_zip_hostile.py TIMEOUT 600)
vel_add_host_check(archive_velfs_zip_parallel SCRIPT velfs_zip_parallel.py TIMEOUT 1200)
vel_add_host_check(archive_velfs_refused_open SCRIPT velfs_refused_open.py TIMEOUT 600)
vel_add_host_check(archive_velfs_zip_names SCRIPT velfs_zip_names.py TIMEOUT 600)
vel_add_host_check(archive_velfs_zip_reasons SCRIPT velfs_zip_reasons.py TIMEOUT 900)
# An archive another process holds open: a change reports the file in use.
vel_add_probe(hold_file_probe SOURCES hold_file_probe.cpp)
vel_add_host_check(archive_velfs_in_use SCRIPT velfs_in_use.py TIMEOUT 300)
