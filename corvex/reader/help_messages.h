#pragma once
// What the WinHelp reader tells its caller: warnings and the one fatal
// error of a run go through HelpReport as text ids with their values, so
// the reader needs neither windows.h nor the program's resources. A fatal
// error also returns kHelpFatal up the calls to the one who opened the file.

#include <cstdint>

enum HelpStatus { kHelpOk = 0, kHelpFatal = 1 };

// The numbers of the converter's own string resources (English; German at
// +512), apart from Velwin's text table.
enum HelpMessageId : int {
    kMessageMapLookupFailed = 10,      // "Lookup for Topicoffset 0x%08lX for MAP failed"
    kMessageIllegalHotspotData = 11,
    kMessageIllegalWindowNumber = 12,
    kMessageIllegalFont = 13,
    kMessageIllegalMacroHotspot = 14,
    kMessageHotspotEndWithoutStart = 15,
    kMessageIllegalBitmapReference = 16,
    kMessageTableFormat = 17,
    kMessageTopicWithoutContext = 19,
    kMessageUnknownRecordType = 20,
    kMessagePhraseSize = 21,           // "Phrases Header: Expected Size 0x%08lX, found 0x%08lX"
    kMessageCannotCreate = 31,
    kMessagePictureMagic = 32,
    kMessagePictureType = 33,
    kMessageCompilerNamed = 34,        // the compiler's name as text
    kMessageRecordCut = 35,            // a topic text longer than the expansion buffer, cut
    kMessageTopicsLost = 41,           // the topics after topic #first could not be read
    kMessageNoTopics = 42,             // not one topic could be read
    kMessagePictureLost = 43,          // the picture (detail) could not be put into a printed document
    kMessageContentLost = 44,          // the run's last word: it lost content (first: how many warnings said so)
    // Fatal texts.
    kMessageBadMagic = 200,            // "Magic Number of HLP-File incorrect. ..."
    kMessageBadVersion = 201,          // "This Program can only Convert HLP-Files created by HC31,HC30 or HCRTF"
    kMessageFileFormat = 202,          // "Fileformat-Problem. FileNumber=%ld" (no longer reported)
    kMessageNoMemory = 203,            // "Not enough Memory\n"
    kMessageCannotOpen = 204,          // "Can't open File %s"
    kMessageCannotWrite = 205,         // "Can't write. Disk Full?\n", then string 31 with the file name
    kMessageDamagedPart = 206,         // the internal file named by the detail is damaged
    kMessageDamagedDirectory = 207,    // the directory of internal files is damaged
};

// The progress phases the reader reports.
enum HelpPhase : int {
    kPhaseKeywords = 1,
    kPhaseContexts = 4,
    kPhaseBitmaps = 2,
    kPhaseBaggage = 3,
    kPhaseMap = 5,
    kPhaseDirectory = 8,
};

struct HelpMessage {
    HelpMessageId id;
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
