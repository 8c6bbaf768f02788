# velfs sfx against Info-ZIP, 7-Zip, unar, lhasa and mtools, and its ZIP
# programs extracting themselves under windrive.
vel_add_host_check(ziptools_velfs_sfx SCRIPT velfs_sfx_check.py TIMEOUT 600)
