// velfs span: spans a ZIP archive over disks (disk images, the image-backed
// floppy drive) with the program's span run; the disk prompts and the
// questions are answered from the answer file.
#include <windows.h>

#include <cstdlib>

#include "archive/ziptools/span/span_zip_run.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/rc_string.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"
#include "tools/velfs/velfs.h"
#include "tools/velfs/velfs_zip_tool_host.h"

namespace {

// The typed path ('/' read as '\') in canonical form without a final ':';
// empty when it is no valid path of a file (a bare drive is none).
RcString SpanPathOf(const char* typed) {
    RcString typedText;
    typedText.InitCStr(typed);
    AutoString text(typedText);
    text->MakeUnique();
    for (int32_t i = 0; i < text->GetLength(); ++i) {
        if (text->text[i] == '/') text->text[i] = '\\';
    }
    AutoString canonical(NormalizePath(text, kNormalizeThroughContainers, nullptr));
    TakeTaskError(1);
    int32_t length = canonical->GetLength();
    if (length > 0 && canonical->text[length - 1] == ':') --length;
    if (length <= 2 || !IsValidCompositePath(canonical)) {
        RcString empty;
        empty.InitCStr("");
        return empty;
    }
    return canonical->Mid(0, length);
}

}  // namespace

int VelfsSpan(const VelfsArgs& args) {
    int32_t choice = kSpanChoice144;
    if (const char* value = args.Value('s')) {
        char* end = nullptr;
        const long typed = strtol(value, &end, 10);
        if (*value == 0 || *end != 0 || typed < 0 || typed >= kSpanChoiceCount) {
            return VelfsFail(args.command, nullptr, "the disk size choice (-s) is 0 to 5", 0);
        }
        choice = int32_t(typed);
    }
    SpanZipRequest request;
    request.source = SpanPathOf(args.operands[0]);
    request.target = SpanPathOf(args.operands[1]);
    request.choice = choice;
    request.options = (args.Has('n') ? kSpanOptionNumberedImages : 0) | (args.Has('l') ? kSpanOptionLabels : 0);
    int result = kVelfsOk;
    if (request.source.GetLength() == 0) {
        result = VelfsFail(args.command, args.operands[0], "not a valid path of a file", 0);
    } else if (request.target.GetLength() == 0) {
        result = VelfsFail(args.command, args.operands[1], "not a valid path of a file", 0);
    } else {
        VelfsZipToolHost host;
        // An interrupt is reported once, by the end of the run.
        if (!RunSpanZip(host, request)) {
            result = CancelRequested() ? kVelfsFailed
                                       : VelfsFail(args.command, request.source.CStr(),
                                                   "the archive was not spanned completely", 0);
        }
    }
    request.source.Release();
    request.target.Release();
    return result;
}
