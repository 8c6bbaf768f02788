/*
 * Provides the memory, text and message-box helpers of the stub around the single state object
 * g_Sfx. Texts are loaded from string resources into buffers on the stack, and the boxes read
 * g_Sfx->instance and g_Sfx->owner, so g_Sfx must be set before a text is loaded or a box is
 * shown. Allocating, freeing and copying need no state.
 */
#include "sfx/runtime/sfx_state.h"

#include "sfx/runtime/sfx_resource_ids.h"

SfxState* g_Sfx;

namespace {

constexpr int32_t kBoxBytes = 512;
constexpr int32_t kTitleBytes = 64;

}  // namespace

void* SfxAlloc(size_t n) {
    if (n == 0) return nullptr;
    // GMEM_FIXED makes the returned handle the pointer itself, so SfxFree can hand it straight to
    // GlobalFree.
    return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, n);
}

void SfxFree(void* p) {
    if (p != nullptr) GlobalFree(p);
}

int32_t SfxStrLen(const char* text) {
    int32_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

bool SfxCopyText(char* dest, int32_t capacity, const char* text) {
    const int32_t length = SfxStrLen(text);
    // length leaves out the NUL, so equality is already too long: 4 characters need a capacity of
    // 5.
    if (length >= capacity) return false;
    for (int32_t i = 0; i <= length; ++i) dest[i] = text[i];
    return true;
}

char* SfxDupText(const char* text) {
    const int32_t length = SfxStrLen(text);
    char* copy = static_cast<char*>(SfxAlloc(static_cast<size_t>(length) + 1));
    if (copy != nullptr) SfxCopyText(copy, length + 1, text);
    return copy;
}

const char* SfxLoadText(int32_t id, char* buffer, int32_t capacity) {
    if (LoadStringA(g_Sfx->instance, static_cast<UINT>(id), buffer, capacity) <= 0) buffer[0] = '\0';
    return buffer;
}

void SfxErrorBoxText(const char* text) {
    char title[kTitleBytes];
    MessageBoxA(g_Sfx->owner, text, SfxLoadText(SFX_TEXT_ERROR_TITLE, title, kTitleBytes), MB_ICONERROR);
}

void SfxErrorBoxPath(int32_t textId, const char* path) {
    char message[kBoxBytes + kSfxPathBytes];
    SfxLoadText(textId, message, kBoxBytes);
    int32_t used = SfxStrLen(message);
    // Stops one byte short of the buffer's 512 + 260 = 772 to keep room for the NUL; a longer text
    // is cut.
    for (int32_t i = 0; path[i] != '\0' && used < kBoxBytes + kSfxPathBytes - 1; ++i) message[used++] = path[i];
    message[used] = '\0';
    SfxErrorBoxText(message);
}

void SfxErrorBox(int32_t textId) {
    char text[kBoxBytes];
    SfxErrorBoxText(SfxLoadText(textId, text, kBoxBytes));
}

int SfxQuestion(const char* text, UINT buttons) {
    char title[kTitleBytes];
    return MessageBoxA(g_Sfx->owner, text, SfxLoadText(SFX_TEXT_WARNING_TITLE, title, kTitleBytes),
                       MB_ICONQUESTION | buttons);
}

int SfxQuestionId(int32_t textId, UINT buttons) {
    char text[kBoxBytes];
    return SfxQuestion(SfxLoadText(textId, text, kBoxBytes), buttons);
}
