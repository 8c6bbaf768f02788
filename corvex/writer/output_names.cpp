#include "corvex/writer/output_names.h"

#include <cstdio>
#include <cstring>

#include "foundation/paths/device_names.h"

namespace {

constexpr char kMapped = '_';

bool IsUnsafeNameChar(uint8_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

void CopyCut(const char* text, size_t length, char* out, uint32_t capacity) {
    if (length >= capacity) length = capacity - 1;
    memcpy(out, text, length);
    out[length] = '\0';
}

}  // namespace

void MakeOutputNames(const char* inputPath, bool splitRtf, bool forPrint, OutputNames* names) {
    // A '/' or a drive's ':' ends the directory part as a '\' does.
    const char* file = inputPath;
    for (const char* c = inputPath; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') file = c + 1;
    const char* extension = strchr(file, '.') ? "" : ".HLP";
    snprintf(names->input, sizeof names->input, "%s%s", inputPath, extension);
    snprintf(names->file, sizeof names->file, "%s%s", file, extension);
    const char* dot = strrchr(names->file, '.');
    size_t stem = dot ? static_cast<size_t>(dot - names->file) : strlen(names->file);
    size_t baseLength = splitRtf && stem > kSplitBaseLength ? kSplitBaseLength : stem;
    CopyCut(names->file, baseLength, names->base, sizeof names->base);
    if (forPrint) {
        snprintf(names->project, sizeof names->project, "%s", kNullDevice);
    } else {
        CopyCut(names->file, stem, names->project, sizeof names->project - 4);
        strcat(names->project, ".HPJ");
    }
}

void RtfFileName(const OutputNames& names, bool splitRtf, uint32_t number, char* out, uint32_t capacity) {
    if (splitRtf)
        snprintf(out, capacity, "%s%u.RTF", names.base, number);
    else
        snprintf(out, capacity, "%s.RTF", names.base);
}

void SafeOutputName(const char* name, char* out, uint32_t capacity) {
    // One byte is kept for the '_' before a device name.
    CopyCut(name, strlen(name), out + 1, capacity - 1);
    char* text = out + 1;
    size_t length = strlen(text);
    for (size_t i = 0; i < length; ++i) {
        if (IsUnsafeNameChar(static_cast<uint8_t>(text[i])))
            text[i] = kMapped;
        else if (text[i] == '.' && i + 1 < length && text[i + 1] == '.')
            text[i] = text[i + 1] = kMapped;
    }
    for (size_t i = length; i > 0 && (text[i - 1] == '.' || text[i - 1] == ' '); --i)
        text[i - 1] = kMapped;
    if (length == 0) {
        text[0] = kMapped;
        text[1] = '\0';
        length = 1;
    }
    if (IsDeviceName(text, static_cast<int32_t>(length)))
        out[0] = kMapped;
    else
        memmove(out, text, length + 1);
}
