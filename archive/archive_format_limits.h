#pragma once
#include <cstdint>
// What an archive format can hold, stated by the format itself, so that a
// caller can refuse a request before anything is written and name the
// format's own limit instead of a general one.
struct ArchiveFormatLimits {
    const char* name;               // as users know the format: "TAR"
    int encrypts;                   // members can be encrypted with a password
    int64_t largestMember;          // bytes a member may have at most
    const char* largestMemberText;  // that limit as a person reads it
    int oemNames;                   // names are stored in the OEM code page only
};
