#pragma once
#include <cstdint>

#include "foundation/tasks/user_question.h"
#include "foundation/text/rc_string.h"
// What the self-extractor, span and join runs need of whoever drives them:
// the dialogs of the program, or velfs on the command line. The runs hold
// the work (records, disks, labels, numbered containers); the host shows
// it and answers for the user.

// Which run a progress window or a disk prompt belongs to.
enum class ZipToolMode : int32_t {
    kSpan = 0,
    kJoin = 1,
};

class ZipToolHost {
public:
    virtual ~ZipToolHost() = default;

    // A message or question, answered as AskUser answers it (the dialogs
    // own the box; velfs answers from its answer file).
    virtual int Ask(const UserQuestion& question) = 0;

    // The dialog steps aside while the run works, and comes back for a
    // question or at the end.
    virtual void HideOwner() {}
    virtual void ShowOwner() {}

    // The progress window of a span or join comes before each disk and
    // goes before each disk prompt.
    virtual void OpenProgress(ZipToolMode mode, const RcString& source, const RcString& target) {
        (void)mode;
        (void)source;
        (void)target;
    }
    virtual void CloseProgress() {}

    // Progress of done out of total bytes, with pause and cancel: 1 go on,
    // 0 the user cancelled. Called before each piece is copied and when a
    // disk begins.
    virtual int CheckProgress(int64_t done, int64_t total) = 0;

    // Asks for the next disk: firstTextId and secondTextId are the prompt's
    // texts, path the part's path, which the user may change. False when
    // the user cancelled.
    virtual bool PromptForDisk(ZipToolMode mode, RcString& path, int32_t firstTextId, int32_t secondTextId) = 0;
};
