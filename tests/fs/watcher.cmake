# The change watcher against real change notifications of a drive whose root
# is a scratch folder, changed from the host.
vel_add_probe(watcher_probe SOURCES watcher_probe.cpp LIBS vel_fs vel_foundation)
vel_add_host_check(fs_watcher SCRIPT watcher_check.py TIMEOUT 180)
