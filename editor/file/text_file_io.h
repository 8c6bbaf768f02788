#pragma once
#include <cstdint>

#include "editor/text/document_engine.h"
#include "editor/text/document_lines.h"
#include "editor/text/line_loader.h"
#include "editor/text/line_writer.h"
#include "editor/text/text_line_source.h"
#include "foundation/text/rc_string.h"
// The editor's whole-file reading and writing through the file-system layer:
// a text file of a drive, a disk image or an archive is read into a line
// list, and a line list is written back so that the old file survives any
// failure: the new text goes under a temporary name beside the file and
// takes the file's name only once it is completely written and closed (the
// old file first steps aside under its backup name when backups are on).
// The unit shows nothing: it returns the error or message id and the window
// shows the box (and its information window while the call runs).

// What a save reports (kSaveDone or a message id of the editor).
constexpr int32_t kSaveDone = 0;
// The user answered No to overwriting an existing file: nothing written,
// nothing to show.
constexpr int32_t kSaveDeclined = -1;
constexpr int32_t kTextBackupFailed = 1840;
constexpr int32_t kTextFileNotWritten = 1841;
constexpr int32_t kTextBackupNameIsFileName = 1842;

// Texts the window shows around the calls.
constexpr int32_t kTextLinesSplit = 1833;      // after a load with splitLongLines
constexpr int32_t kTextReadingFile = 1832;     // information window while loading
constexpr int32_t kTextSavingFile = 1836;      // information window while saving
constexpr int32_t kTextOverwriteQuestion = 1835;  // + path + text 128, Yes and No

// The editor's option word (configuration key 60).
constexpr uint32_t kEditorOptionBackup = 0x20;
constexpr uint32_t kEditorOptionNoBackupInContainers = 0x80;
constexpr int kEditorOptionBackupFormShift = 8;
constexpr uint32_t kEditorOptionBackupFormMask = 0x300;

struct TextFileSaveOptions {
    int32_t tabFormat;      // kTabFormat*
    int32_t tabWidth;       // kTabWidthLowest..kTabWidthHighest
    bool endOfFileMark;     // a Ctrl+Z after the last line
    bool backup;            // keep the old file under its backup name
    bool backupInContainers;  // also inside archive files and disk images
    int32_t backupNameForm;   // kBackupNameForm*
    // Ask before replacing an existing file (a new name, or a block being
    // written): the question is asked through confirmOverwrite.
    bool askBeforeOverwrite;
    // 1 to go on. Null: the text-table question (text 1835 + path + 128,
    // Yes and No) through the program's question entry.
    bool (*confirmOverwrite)(const RcString& path, void* context);
    void* context;
};

// The backup switches and name form from the option word; the tab fields
// and the rest are left as they are.
void ApplyEditorOptionWord(uint32_t optionWord, TextFileSaveOptions* options);

struct TextFileLoad {
    // kLoadError* (2 read failure, 1000 byte 0, 11001 memory); the facts
    // below are valid when it is kLoadErrorNone.
    int32_t error;
    // Error, split flag (the window then shows kTextLinesSplit), end-of-file
    // mark, TabFormat, tab width used, class counts and the ANSI guess.
    LineLoadResult facts;
    // The lines read (the caller's; null on failure).
    TextLines* lines;
};

// Reads the file at *path (the caller resolves a shell shortcut first),
// opened by FileStream::OpenPath for the editor, never creating a container. On success *path becomes the stream's
// display path. The options' classifier may be null (ClassifyHighChar).
TextFileLoad LoadTextFile(RcString* path, const LineLoadOptions& options);

// LoadTextFile into a document (Adopt: no undo record, history cleared);
// on success the document's ANSI flag takes the guess and its tab width the
// width used. The document is untouched on failure.
TextFileLoad LoadTextDocument(TextDocument* document, RcString* path, const LineLoadOptions& options);

// Writes the lines to path (a composite path; containers are created as
// needed). kSaveDone when written; kSaveDeclined when the user did not want
// the file replaced; else the message to show: kTextBackupFailed,
// kTextFileNotWritten (the old file unchanged, also on a full disk image),
// kTextBackupNameIsFileName (nothing written).
int32_t SaveTextFile(const TextLineSource& lines, const RcString& path, const TextFileSaveOptions& options);

// The document's lines as a TextLineSource.
class DocumentLineSource : public TextLineSource {
public:
    explicit DocumentLineSource(const TextLines& lines) : lines_(lines) {}
    int32_t LineCount() const override { return lines_.Count(); }
    const char* LineAt(int32_t row, int32_t* length) const override {
        *length = lines_.Length(row);
        return lines_.Bytes(row);
    }

private:
    const TextLines& lines_;
};
