#pragma once
#include <cstdint>
#include <string>
#include <vector>
// Files on the host side of a test, reached with plain Win32 calls so that
// they check the file systems under test independently of them.

// Removes a folder with everything below it, read-only entries included.
void RemoveHostTree(const std::string& folder);
// Creates or truncates a file with these bytes (a failure fails the test).
void WriteHostFile(const std::string& path, const std::string& bytes);
// Creates or truncates a file of the size without writing it (sparse where
// the host allows it): large sizes cost no disk.
void MakeSparseHostFile(const std::string& path, int64_t size);
// The whole content of a file, or "<missing>" when it cannot be opened.
std::string ReadHostFile(const std::string& path);
bool HostFileExists(const std::string& path);
// The names in a host folder in byte order, "." and ".." left out.
std::vector<std::string> SortedHostNames(const std::string& folder);
