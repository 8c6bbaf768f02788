/*
 * Derives the names of a conversion's files. MakeOutputNames takes the input path apart once and
 * fills an OutputNames, from whose base RtfFileName later builds each RTF name. SafeOutputName is
 * separate from these: it passes a name found in the help file through MendEntryName.
 */
#include "corvex/writer/output_names.h"

#include <cstdio>
#include <cstring>

#include "foundation/paths/entry_name_rule.h"

namespace {

void CopyCut(const char* text, size_t length, char* out, uint32_t capacity) {
    // `capacity` must be at least 1, or the subtraction wraps.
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
    // Looked for after the last separator, so a dot in a folder name does not count.
    // "C:\DOCS\MANUALS" gives the file "MANUALS.HLP", the project "MANUALS.HPJ" and, when split,
    // the base "MANUAL".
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
        // Four bytes are held back for ".HPJ": at most 255 characters, the extension and the NUL
        // fill the 260.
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
    // The name is cut first so that the rule's '_' before a device name
    // still fits with the NUL.
    CopyCut(name, strlen(name), out, capacity - 1);
    // With a capacity of 3, one character was kept above and the rule may answer two, which leaves
    // the third byte for the NUL.
    int32_t length = MendEntryName(out, static_cast<int32_t>(strlen(out)), static_cast<int32_t>(capacity - 1), nullptr);
    if (length == kEntryNameNone) {
        out[0] = '_';
        length = 1;
    }
    out[length] = '\0';
}
