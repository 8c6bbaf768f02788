#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// A file that replaces its target only once it is complete: the new content
// is written to a new file beside the target, which takes the target's name
// when Commit succeeds. Until then an existing file of that name stays as
// it was, and a failed or cancelled write leaves nothing behind. The target
// may also be the file the content is read from.

class FileStream;
class FileSystem;

class ReplacementTarget {
public:
    ReplacementTarget();
    ~ReplacementTarget();  // discards a new file not committed
    ReplacementTarget(const ReplacementTarget&) = delete;
    ReplacementTarget& operator=(const ReplacementTarget&) = delete;

    // Opens the new file beside targetPath (a full path, containers
    // included). 1 open; 0 failed, reported by the stream layer.
    int Open(const RcString& targetPath, int32_t operationKind);
    // The new file's stream while open. A write that comes up short is the
    // caller's to see: it discards instead of committing.
    FileStream* Stream();
    // Closes the new file and puts it in the target's place. 1 replaced;
    // 0 failed with the failure reported: the old file stays and the new
    // one is deleted.
    int Commit();
    // Closes and deletes the new file; the target stays as it was.
    void Discard();

private:
    struct State;
    State* state_;
};
