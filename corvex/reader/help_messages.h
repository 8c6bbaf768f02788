#pragma once
// What the WinHelp reader tells its caller: warnings and the one fatal
// error of a run go through HelpReport as text ids with their values, so
// the reader needs neither windows.h nor the program's resources. A fatal
// error also returns kHelpFatal up the calls to the one who opened the file.

#include <cstdint>

enum HelpStatus { kHelpOk = 0, kHelpFatal = 1 };

// The numbers of the program's string resources (English; German at +512).
enum HelpText : int {
    kTextMapLookupFailed = 10,      // "Lookup for Topicoffset 0x%08lX for MAP failed"
    kTextIllegalHotspotData = 11,
    kTextIllegalWindowNumber = 12,
    kTextIllegalFont = 13,
    kTextIllegalMacroHotspot = 14,
    kTextHotspotEndWithoutStart = 15,
    kTextIllegalBitmapReference = 16,
    kTextTableFormat = 17,
    kTextTopicWithoutContext = 19,
    kTextUnknownRecordType = 20,
    kTextPhraseSize = 21,           // "Phrases Header: Expected Size 0x%08lX, found 0x%08lX"
    kTextCannotCreate = 31,
    kTextPictureMagic = 32,
    kTextPictureType = 33,
    kTextCompilerNamed = 34,        // the compiler's name as text
    // Fatal texts.
    kTextBadMagic = 200,            // "Magic Number of HLP-File incorrect. ..."
    kTextBadVersion = 201,          // "This Program can only Convert HLP-Files created by HC31,HC30 or HCRTF"
    kTextFileFormat = 202,          // "Fileformat-Problem. FileNumber=%ld"
    kTextNoMemory = 203,            // "Not enough Memory\n"
    kTextRecordCut = 204,           // a topic text longer than the expansion buffer, cut
};

// The progress phases the reader reports.
enum HelpPhase : int {
    kPhaseKeywords = 1,
    kPhaseContexts = 4,
    kPhaseDirectory = 8,
};

struct HelpMessage {
    HelpText id;
    long first;          // the first number of the text, when it has one
    long second;
    const char* detail;  // a name or text of the message, or null
};

class HelpReport {
public:
    virtual void Warning(const HelpMessage& message) = 0;
    virtual void Fatal(const HelpMessage& message) = 0;
    virtual void Progress(int phase, int percent) = 0;

protected:
    ~HelpReport() = default;
};
