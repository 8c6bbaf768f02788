#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Joining a spanned ZIP archive: its parts are read disk by disk and written
// as one ordinary ZIP archive, the spanning signature dropped and every
// offset counted from the start of the joined file.

class ZipToolHost;

struct JoinZipRequest {
    RcString firstPart;  // the part on the first disk
    RcString target;     // the joined archive to write
    uint32_t options;    // kSpanOption... of span_zip_run.h
};

// Runs the join: 1 when the joined archive was written, 0 otherwise (every
// failure told through the host).
int RunJoinZip(ZipToolHost& host, const JoinZipRequest& request);
