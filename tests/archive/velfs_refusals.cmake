# What a format cannot hold (a password without encryption, a name outside
# its code page, a file above its member size) is refused before anything
# is written, naming the format's own limit.
vel_add_host_check(archive_velfs_refusals SCRIPT velfs_refusals.py TIMEOUT 900)
