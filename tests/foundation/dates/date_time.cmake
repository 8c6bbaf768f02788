# DOS words, date texts and parsing of the date and time unit against zip and
# Python in the test environment's time zone.
vel_add_probe(probe_date_time SOURCES probe_date_time.cpp LIBS vel_foundation)
vel_add_host_check(check_dos_time SCRIPT check_dos_time.py)
