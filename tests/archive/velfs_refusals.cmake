# What a format cannot hold (a password without encryption, a name outside
# its code page, a file above its member size) is refused before anything
# is written, naming the format's own limit.
vel_add_host_check(archive_velfs_refusals SCRIPT velfs_refusals.py TIMEOUT 900)
# A disk that fills up during a write-back or before a file goes in, an
# archive file marked read-only and a locked RAR archive: one message with
# the real cause, the archive as it was.
vel_add_host_check(archive_velfs_refused_changes SCRIPT velfs_refused_changes.py TIMEOUT 900)
