# The disk-image file system against images, listings and checks of real FAT
# tools (mformat, mkfs.fat, mdir, mcopy, fsck.fat).
vel_add_probe(disk_image_probe SOURCES disk_image_probe.cpp LIBS vel_fs vel_foundation)
vel_add_host_check(fs_disk_image_tools SCRIPT disk_image_tools.py TIMEOUT 600)
vel_add_host_check(fs_disk_image_hostile SCRIPT disk_image_hostile.py TIMEOUT 1200)
