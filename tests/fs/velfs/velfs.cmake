# velfs against the host's own view of the files it lists, copies and
# changes (stat, diff, cmp), of disk images it makes and of floppies it
# formats (fsck.fat, mtools), wildcard names against a model of the DOS
# mapping rules, and letter case (case-only renames, typed case inside
# containers) against zip, unzip, 7z and mtools.
vel_add_host_check(fs_velfs_ls SCRIPT velfs_ls.py TIMEOUT 300)
vel_add_host_check(fs_velfs_cp SCRIPT velfs_cp.py TIMEOUT 600)
vel_add_host_check(fs_velfs_commands SCRIPT velfs_commands.py TIMEOUT 900)
vel_add_host_check(fs_velfs_wildcards SCRIPT velfs_wildcards.py TIMEOUT 300)
vel_add_host_check(fs_velfs_images SCRIPT velfs_images.py TIMEOUT 300)
vel_add_host_check(fs_velfs_format SCRIPT velfs_format.py TIMEOUT 600)
vel_add_host_check(fs_velfs_case SCRIPT velfs_case.py TIMEOUT 600)
vel_add_host_check(fs_velfs_image_errors SCRIPT velfs_image_errors.py TIMEOUT 300)
