// The program path a source archive suggests: a final root suffix goes and
// the extension becomes the executable one.
#include <gtest/gtest.h>

#include <string>

#include "archive/ziptools/sfx/sfx_archive_writer.h"
#include "foundation/text/text_table.h"

namespace {

TEST(SfxTarget, TheSourcesExtensionBecomesTheProgramsOne) {
    GetText(0);
    struct Case {
        const char* source;
        const char* target;
    };
    const Case cases[] = {
        {"C:\\DIR\\A.ZIP", "C:\\DIR\\A.exe"},
        {"C:\\DIR\\A.ZIP:\\", "C:\\DIR\\A.exe"},            // an archive's root
        {"C:\\IMG.VEL:\\B.TAR.GZ", "C:\\IMG.VEL:\\B.TAR.exe"},  // the last extension only
        {"C:\\NOEXT", "C:\\NOEXT.exe"},
        {"C:\\TRAILING.", "C:\\TRAILING.exe"},
        {"C:\\D.IR\\NAME", "C:\\D.IR\\NAME.exe"},               // a dot of a directory is no extension
        {"C:\\DIR\\", "C:\\DIR\\"},                             // a directory keeps its path
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        RcString source;
        source.InitCStr(c.source);
        RcString target = SfxTargetFromSource(source);
        EXPECT_EQ(std::string(c.target), std::string(target.CStr()));
        target.Release();
        source.Release();
    }
}

}  // namespace
