# The configuration file against Python's configparser, both ways.
vel_add_probe(probe_config SOURCES probe_config.cpp LIBS vel_foundation)
vel_add_host_check(config_file_agrees_with_configparser SCRIPT check_config.py)
