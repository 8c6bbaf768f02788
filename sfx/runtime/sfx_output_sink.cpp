/*
 * Writes decoded parts to the open output file and turns a member's end code into its message box.
 * A decoder hands its parts to the sink, which ends the machine itself and returns false when
 * decoding must stop. The machine is kept in g_Sfx, so later members reuse it and its window.
 */
#include "sfx/runtime/sfx_output_sink.h"

#include "sfx/runtime/sfx_dialogs.h"
#include "sfx/runtime/sfx_end_codes.h"
#include "sfx/runtime/sfx_resource_ids.h"
#include "sfx/runtime/sfx_state.h"

bool SfxOutputSink::WriteDecoded(const uint8_t* bytes, int32_t count) {
    DWORD written = 0;
    if (!WriteFile(g_Sfx->outputHandle, bytes, static_cast<DWORD>(count), &written, nullptr) ||
        written != static_cast<DWORD>(count)) {
        machine_->End(kSfxEndWriteFailed);
        return false;
    }
    g_Sfx->doneBytes += count;
    SfxShowProgress();
    // The pump's false counts as a cancel only while a member is open.
    if (!SfxPumpMessages() && g_Sfx->memberOpen != 0) {
        machine_->End(kSfxEndCancelled);
        return false;
    }
    return true;
}

DecodeMachine* SfxDecodeMachine() {
    if (g_Sfx->machine != nullptr) return g_Sfx->machine;
    uint8_t* window = static_cast<uint8_t*>(SfxAlloc(kDecodeWindowSize));
    void* memory = SfxAlloc(sizeof(DecodeMachine));
    // Either allocation may be the one that failed; SfxFree ignores null, so both can be passed.
    if (window == nullptr || memory == nullptr) {
        SfxFree(window);
        SfxFree(memory);
        return nullptr;
    }
    g_Sfx->machine = new (memory) DecodeMachine(window);
    return g_Sfx->machine;
}

bool SfxReportMemberEnd(int32_t code) {
    switch (code) {
    case kSfxEndComplete: return true;
    case kSfxEndDamaged: SfxErrorBox(SFX_TEXT_DAMAGED); break;
    case kSfxEndWriteFailed: SfxErrorBox(SFX_TEXT_WRITE_FAILED); break;
    case kSfxEndEncrypted: SfxErrorBox(SFX_TEXT_ENCRYPTED); break;
    case kSfxEndUnsupported: SfxErrorBox(SFX_TEXT_UNSUPPORTED); break;
    default: break;
    }
    return false;
}
