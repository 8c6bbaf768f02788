# Archives written by the ZIP class, judged by Info-ZIP's unzip and zip and
# by 7-Zip: members added to archives that zip made (plain and streamed with
# data descriptors and encryption).
vel_add_probe(zip_write_probe SOURCES zip_write_probe.cpp LIBS vel_archive vel_codec vel_fs vel_foundation)
vel_add_host_check(archive_zip_write_tools SCRIPT zip_write_check.py TIMEOUT 300)
