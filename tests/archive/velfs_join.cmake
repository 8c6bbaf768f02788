# velfs join of Info-ZIP's split archives (and of a set cut with a header
# across two parts) through the disk prompt; refused sets and labels leave
# no target and an existing one as it was.
vel_add_host_check(archive_velfs_join SCRIPT velfs_join.py TIMEOUT 600)
