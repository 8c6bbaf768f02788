/*
 * Carries help-file text into the RTF, either in place or, when localizing, as a numbered
 * placeholder whose text goes to a separate file. Text runs and footnotes both pass through
 * WriteLocalizedText, which makes that choice. The pass object holds the shared state: the output,
 * the options, the local file with its entry counter, and the failed flag that the first fatal
 * error sets.
 */
#include <cctype>
#include <cstring>

#include "corvex/writer/convert_help.h"
#include "corvex/writer/help_project.h"
#include "corvex/writer/output_files.h"
#include "corvex/writer/topic_pass.h"

const TopicTexts kTopicTextsEnglish = {"Contents", "Index", "Page"};

namespace {

struct LocalKind {
    char kind;
    const char* prefix;
};
const LocalKind kLocalKinds[] = {{'K', "Key"}, {'$', "Ttl"}, {'T', "Txt"}};

const char* LocalPrefix(char kind) {
    for (const LocalKind& entry : kLocalKinds)
        if (entry.kind == kind)
            return entry.prefix;
    return nullptr;
}

// Creates the file when the first entry needs it and reuses it afterwards. A failure is fatal to
// the pass, and the caller then writes neither placeholder nor text.
bool OpenLocalFile(TopicPass* pass) {
    LocalText* local = pass->local;
    if (local->file)
        return true;
    OutputFiles* outputs = pass->context->outputs;
    local->file = outputs ? outputs->CreateOutput(local->path, true) : fopen(local->path, "w");
    if (!local->file)
        pass->Fail(kMessageCannotCreate, local->path);
    return local->file != nullptr;
}

}  // namespace

bool PassText::Append(const char* text, uint32_t length) {
    // Counted in 64 bits with the terminator included, so the sum cannot wrap. The limit of half
    // the 32-bit range keeps the doubled capacity within 32 bits: 10 characters into an empty
    // buffer need 11 bytes and reserve 22.
    uint64_t need = static_cast<uint64_t>(length_) + length + 1;
    if (need > UINT32_MAX / 2)
        return false;
    if (need > capacity_) {
        uint32_t grown = static_cast<uint32_t>(need * 2);
        // The old pointer is kept until the call succeeds, so a failed append leaves the earlier
        // text intact.
        char* moved = static_cast<char*>(realloc(bytes_, grown));
        if (!moved)
            return false;
        bytes_ = moved;
        capacity_ = grown;
    }
    memcpy(bytes_ + length_, text, length);
    length_ += length;
    bytes_[length_] = '\0';
    return true;
}

bool PassText::Append(const char* text) {
    return Append(text, static_cast<uint32_t>(strlen(text)));
}

void TopicPass::Warn(HelpMessageId id, long first, const char* detail) const {
    // The first pass meets the same records again in the real pass.
    if (!realPass)
        return;
    HelpMessage message = {id, first, 0, detail};
    context->report->Warning(message);
}

void TopicPass::Fail(HelpMessageId id, const char* detail) {
    // Only the first failure is reported; later ones are mostly its consequences.
    if (failed)
        return;
    failed = true;
    HelpMessage message = {id, 0, 0, detail};
    context->report->Fatal(message);
}

void WriteLocalizedText(TopicPass* pass, const char* text, uint32_t length, char kind) {
    const char* prefix = LocalPrefix(kind);
    if (!pass->Option(kOptionLocalize) || !pass->realPass || !length || !prefix) {
        pass->out->Text(text, length);
        return;
    }
    if (!OpenLocalFile(pass))
        return;
    LocalText* local = pass->local;
    char entry[32];
    // The same string is the placeholder in the RTF and the key in the local file, for example
    // Key#00007. One counter serves all prefixes, so a number is not reused under another prefix.
    snprintf(entry, sizeof entry, "%s#%05u", prefix, local->entries);
    pass->out->Raw(entry);
    fprintf(local->file, "%s=", entry);
    // One entry is one line: a line end in the text would start another.
    WriteLineValue(local->file, reinterpret_cast<const uint8_t*>(text), length);
    fputc('\n', local->file);
    ++local->entries;
    local->lineEnded = false;
}

uint32_t WriteTextRun(TopicPass* pass, const char** cursor, uint32_t* left, char kind) {
    const char* end = static_cast<const char*>(memchr(*cursor, 0, *left));
    uint32_t length = end ? static_cast<uint32_t>(end - *cursor) : *left;
    WriteLocalizedText(pass, *cursor, length, kind);
    // Steps over the terminator only if one was found. With 10 bytes left and a zero at offset 4,
    // the run is 4 long and 5 bytes are consumed; without a zero, all 10 are.
    uint32_t taken = length < *left ? length + 1 : length;
    *cursor += taken;
    *left -= taken;
    return length;
}

void WriteFootnote(TopicPass* pass, char mark, const char* text, uint32_t length, char kind) {
    if (pass->Option(kOptionForPrint))
        return;
    char open[24];
    snprintf(open, sizeof open, "{%c{\\footnote{%c}", mark, mark);
    pass->out->Raw(open);
    WriteLocalizedText(pass, text, length, kind);
    pass->out->Raw("}}\n");
}

void BookmarkName(const char* name, char* out, uint32_t capacity) {
    uint32_t i = 0;
    for (; name[i] && i + 1 < capacity; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // One byte in gives one byte out, so "a b-c" becomes "a_b_c" and different names can end
        // up equal. The range test keeps the locale from letting eight-bit letters through.
        bool kept = c < 0x80 && (isalnum(c) || c == '_' || c == '.');
        out[i] = kept ? static_cast<char>(c) : '_';
    }
    out[i] = '\0';
}
