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
// failure told through the host, also a copy buffer that cannot be had).
// The joined archive takes the target's name only when it is complete: a
// failed or cancelled join leaves an existing target as it was, and a part
// may be the target itself.
int RunJoinZip(ZipToolHost& host, const JoinZipRequest& request);
