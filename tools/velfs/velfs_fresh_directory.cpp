// A directory that x or cp -r created in this run holds nothing but what
// the run put into it, so a name the run has not used there is missing
// without asking the disk. That matters under Wine, where looking up a
// missing name reads the whole directory in search of another case of it.
#include <cstring>

#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/text/file_name_string.h"
#include "tools/velfs/velfs.h"

VelfsFreshDirectory::VelfsFreshDirectory(bool createdByRun) : created_(createdByRun) {
    names_.Init(0, CompareStrings, kStringsAscending);
}

VelfsFreshDirectory::~VelfsFreshDirectory() { ClearStringVector(&names_); }

int32_t VelfsFreshDirectory::KindOf(const char* name, VelfsPath& target) {
    if (!created_ || MayNameOtherEntry(name, int32_t(strlen(name)))) return target.Stat(nullptr);
    // Names compare as the system compares them: without regard to case.
    FileNameString key;
    key.InitCStr(name, kCaseInsensitive);
    const bool used = names_.FindEqual(&key) != nullptr;
    if (!used) names_.Insert(NewStringCopy(key));
    key.Release();
    return used ? target.Stat(nullptr) : kVelfsMissing;
}
