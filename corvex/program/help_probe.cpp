#include "corvex/program/help_probe.h"

#include <cstring>

#include "corvex/reader/help_file.h"

namespace {

constexpr char kHelpExtension[] = ".HLP";

// A probe reports nothing: a file that fails any check is no help file.
class SilentReport : public HelpReport {
public:
    void Warning(const HelpMessage&) override {}
    void Fatal(const HelpMessage&) override {}
    void Progress(int, int) override {}
};

}  // namespace

bool HelpFileNameToOpen(const char* typed, char* name, size_t capacity) {
    size_t length = strlen(typed);
    // "EDITOR" becomes "EDITOR.HLP", which needs a capacity of 11 with its NUL, while "EDITOR.MVB"
    // already has a dot and gets nothing added.
    size_t added = strchr(typed, '.') ? 0 : sizeof kHelpExtension - 1;
    if (length + added >= capacity) return false;
    memcpy(name, typed, length);
    memcpy(name + length, kHelpExtension, added);
    name[length + added] = '\0';
    return true;
}

bool ProbeHelpFileTexts(const char* name, SystemTexts* texts) {
    *texts = SystemTexts{};
    SilentReport report;
    ConverterContext* context = nullptr;
    if (OpenHelpFile(name, kOpenProbe, &report, &context) != kHelpOk || !context) {
        // A context left by a failed open is closed here too.
        if (context) CloseHelpFile(context);
        return false;
    }
    // Texts that cannot be read are emptied, but the file still counts as a help file.
    if (ReadSystemTexts(context, texts) != kHelpOk) *texts = SystemTexts{};
    CloseHelpFile(context);
    return true;
}

bool ProbeHelpFile(const char* name, char* title, size_t capacity) {
    if (capacity) title[0] = '\0';
    SystemTexts texts;
    if (!ProbeHelpFileTexts(name, &texts)) return false;
    if (texts.hasTitle && capacity) {
        strncpy(title, texts.title, capacity - 1);
        // strncpy writes no NUL when the title fills the buffer.
        title[capacity - 1] = '\0';
    }
    return true;
}
