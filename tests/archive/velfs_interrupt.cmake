# Ctrl+C during velfs x, t and a, while a .tgz opens and during cp and mv of
# a big file: the run stops through the cancel path and leaves no partial
# member or copy and no temporary file; stale temporary files of killed
# runs are removed at start, held ones never.
vel_add_host_check(archive_velfs_interrupt SCRIPT velfs_interrupt.py TIMEOUT 900)
