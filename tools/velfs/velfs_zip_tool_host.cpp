/*
 * Answers the ZIP tools' callbacks for a command-line run, handing questions and disk prompts on
 * to be answered and turning a cancel request into a progress result of 0.
 */
#include "tools/velfs/velfs_zip_tool_host.h"

#include <windows.h>

#include "foundation/tasks/cancel_request.h"
#include "foundation/text/text_table.h"
#include "tools/velfs/velfs.h"

int VelfsZipToolHost::Ask(const UserQuestion& question) { return AskUser(question); }

int VelfsZipToolHost::CheckProgress(int64_t, int64_t) { return CancelRequested() ? 0 : 1; }

bool VelfsZipToolHost::PromptForDisk(ZipToolMode, RcString& path, int32_t firstTextId, int32_t secondTextId) {
    AutoString text(ConcatStrCStr(GetText(firstTextId), "\n"));
    AppendStr(text.Get(), path);
    AppendCStr(text.Get(), "\n");
    AppendStr(text.Get(), GetText(secondTextId));
    char answeredPath[MAX_PATH];
    if (AskVelfsDiskPrompt(text.CStr(), answeredPath, sizeof answeredPath) != IDOK) return false;
    // An empty answer leaves the caller's path as it was.
    if (answeredPath[0]) {
        path.Release();
        path.InitCStr(answeredPath);
    }
    return true;
}
