// velfs join: a spanned ZIP archive read part by part into one plain
// archive, by the same run as the program's join dialog; the prompt for
// each next part is answered from the answer file ("ok PATH").
#include <windows.h>

#include "archive/ziptools/join/join_zip_run.h"
#include "archive/ziptools/span/span_zip_run.h"
#include "foundation/tasks/cancel_request.h"
#include "tools/velfs/velfs.h"
#include "tools/velfs/velfs_zip_tool_host.h"

int VelfsJoin(const VelfsArgs& args) {
    JoinZipRequest request = {};
    {
        VelfsPath firstPart;
        VelfsPath target;
        if (!firstPart.Open(args.command, args.operands[0])) return kVelfsFailed;
        if (!target.Open(args.command, args.operands[1])) return kVelfsFailed;
        request.firstPart.InitCopy(firstPart.full);
        request.target.InitCopy(target.full);
    }
    request.options = (args.Has('n') ? kSpanOptionNumberedImages : 0) | (args.Has('l') ? kSpanOptionLabels : 0);
    VelfsZipToolHost host;
    const int joined = RunJoinZip(host, request);
    int result = kVelfsOk;
    if (!joined && !CancelRequested()) {
        result = VelfsFail(args.command, request.target.CStr(), "the parts were not joined; the target is unchanged", 0);
    } else if (!joined) {
        result = kVelfsFailed;
    }
    request.firstPart.Release();
    request.target.Release();
    return result;
}
