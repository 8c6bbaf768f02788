#pragma once
#include "archive/codec/decode_machine.h"
// Where a member's decoded bytes go in a stub: the open output file, with
// the progress bar and the message pump after every part. A failed write
// ends the member as a write failure, a confirmed cancel as cancelled.

class SfxOutputSink final : public DecodedSink {
public:
    explicit SfxOutputSink(DecodeMachine* machine) : machine_(machine) {}
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override;

private:
    DecodeMachine* machine_;
};

// The machine and its 64 KB window, made once per run; null when memory is
// short.
DecodeMachine* SfxDecodeMachine();

// After a member's decoding: shows the box its end code calls for (none
// when complete or cancelled); true when complete.
bool SfxReportMemberEnd(int32_t code);
