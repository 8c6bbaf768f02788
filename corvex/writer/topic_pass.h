#pragma once
// What the units of the topic writer share while they write one pass over
// |TOPIC: the options, the output, the font list, the secondary windows,
// the pictures, the open hotspot and the localisation file. The parsers of
// paragraphs and table rows read the format part through ByteCursor, so
// nothing a help file states can move a read outside its record.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_file.h"
#include "corvex/reader/help_fonts.h"
#include "corvex/writer/rtf_output.h"

struct SecondaryWindows;

// The texts of the topic writer that depend on the language.
struct TopicTexts {
    const char* contents;  // the heading of the table of contents
    const char* index;     // the heading of the index
    const char* page;      // before a page reference
};
extern const TopicTexts kTopicTextsEnglish;

// The localisation file of a conversion with Localize: every title,
// keyword list and text run of the RTF is replaced by a numbered entry of
// this file, which lies beside the help file.
struct LocalText {
    char path[260];
    FILE* file = nullptr;
    uint32_t entries = 0;
    bool lineEnded = true;
};

// A growable NUL-terminated text of the writer (the hotspot target).
class PassText {
public:
    PassText() = default;
    PassText(const PassText&) = delete;
    PassText& operator=(const PassText&) = delete;
    ~PassText() { free(bytes_); }
    void Clear() { length_ = 0; }
    // False when memory ran out (the text is then unchanged).
    bool Append(const char* text, uint32_t length);
    bool Append(const char* text);
    const char* Text() const { return length_ ? bytes_ : ""; }
    uint32_t Length() const { return length_; }

private:
    char* bytes_ = nullptr;
    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
};

// The page reference that follows an open hotspot's target when the
// output names its topics by bookmark.
constexpr uint32_t kMaxBookmark = 64;

struct TopicPass {
    ConverterContext* context = nullptr;
    uint32_t options = 0;
    bool realPass = false;
    RtfOutput* out = nullptr;
    const FontTable* fonts = nullptr;
    const SecondaryWindows* windows = nullptr;
    const TopicTexts* texts = &kTopicTextsEnglish;
    LocalText* local = nullptr;
    bool hotspotOpen = false;
    PassText target;
    char pageRef[kMaxBookmark];  // the bookmark a page reference names, or ""
    bool failed = false;         // a fatal error has been reported
    bool Option(uint32_t bit) const { return (options & bit) != 0; }
    void Warn(HelpMessageId id, long first = 0, const char* detail = nullptr) const;
    // Reports the fatal error once and marks the pass failed.
    void Fail(HelpMessageId id, const char* detail);
};

// Help-file text through RTF escaping, or with Localize in the real pass
// the numbered entry in its place. `kind` is 'T' (text), '$' (title) or
// 'K' (keywords). A localisation file that cannot be created fails the
// pass.
void WriteLocalizedText(TopicPass* pass, const char* text, uint32_t length, char kind);

// One NUL-terminated text run at the cursor (at most `*left` bytes): the
// cursor moves past its NUL, `*left` shrinks by its length and by one more
// when it is not 0. Answers the run's length.
uint32_t WriteTextRun(TopicPass* pass, const char** cursor, uint32_t* left, char kind);

// "{M{\footnote{M}TEXT}}" and a line end, the text escaped (localised
// for its kind); nothing when printing.
void WriteFootnote(TopicPass* pass, char mark, const char* text, uint32_t length, char kind);

// A name of the help file as a bookmark name: letters, digits, '_' and '.'
// stay, every other byte becomes '_'; cut to the capacity.
void BookmarkName(const char* name, char* out, uint32_t capacity);
