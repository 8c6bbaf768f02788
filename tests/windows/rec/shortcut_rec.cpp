#include "tests/windows/rec/shortcut_rec.h"

#include <cstdlib>
#include <string>

#include "foundation/config/file_types.h"
#include "foundation/paths/paths.h"
#include "foundation/text/rc_string.h"
#include "windows/shortcuts/shell_link_services.h"

namespace {

void (*g_Record)(const char*, const char*) = nullptr;
RcString (*g_DefaultDescription)(const RcString&) = nullptr;

struct StandInDescription {
    const char* programName;
    const char* description;
};
// A device name, and a description holding characters no file name may.
const StandInDescription kDescriptions[] = {
    {"DEVICE.EXE", "CON"},
    {"TOOL.EXE", "Tool: Main?"},
};

// The true result tells the caller that the link was made, so it carries on as after a success.
bool RecordShellLink(const RcString& target, const RcString& linkPath, const RcString& description,
                     const RcString& arguments) {
    const std::string line = std::string(linkPath.CStr()) + "|" + target.CStr() + "|" + description.CStr() + "|" +
                             arguments.CStr();
    g_Record("shortcut", line.c_str());
    return true;
}

RcString ResolveToItself(const RcString& path) {
    RcString copy;
    copy.InitCopy(path);
    return copy;
}

// Only the name part is compared, ignoring case: C:\x\tool.exe is described as "Tool: Main?".
// Names outside the table go to the saved lookup.
RcString StandInProgramDescription(const RcString& path) {
    AutoString name(GetNamePart(path));
    for (const StandInDescription& stand : kDescriptions) {
        if (CompareNamesNoCase(name.CStr(), stand.programName, false) != 0) continue;
        RcString description;
        description.InitCStr(stand.description);
        return description;
    }
    return g_DefaultDescription(path);
}

}  // namespace

void InstallShortcutRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    // Checks of real shortcut files and program starts keep the program's
    // own services.
    if (getenv(kRealProgramsVariable)) return;
    g_ShellLinkServices.createShellLink = RecordShellLink;
    g_ShellLinkServices.resolveShellLink = ResolveToItself;
    g_DefaultDescription = g_FileTypeServices.getProgramDescription;
    g_FileTypeServices.getProgramDescription = StandInProgramDescription;
}
