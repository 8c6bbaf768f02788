#include "editor/window/editor_file_access.h"

#include "editor/window/editor_line_lists.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/char_tables.h"
#include "fs/listing/in_use_marking.h"
#include "foundation/paths/paths.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/native/file_stream.h"

namespace {

class StreamByteSource : public TextByteSource {
public:
    explicit StreamByteSource(FileStream& stream) : stream_(stream) {}
    int32_t Read(uint8_t* buffer, int32_t count, ByteReadStatus* status) override {
        const int32_t got = stream_.Read(buffer, count);
        const int32_t error = TakeTaskError(1);
        *status = error == 0 ? ByteReadStatus::kOk
                             : error == kErrShortRead ? ByteReadStatus::kEndOfFile : ByteReadStatus::kFailed;
        return got < 0 ? 0 : got;
    }
    bool SeekBack(int32_t count) override {
        const bool moved = stream_.Seek(-count, FileStream::kSeekFromCurrent) >= 0;
        TakeTaskError(1);
        return moved;
    }

private:
    FileStream& stream_;
};

class LinesSink : public TextLineSink {
public:
    explicit LinesSink(TextLines& lines) : lines_(lines) {}
    bool AddLine(const char* characters, int32_t count) override {
        return lines_.Insert(lines_.Count(), characters, count);
    }

private:
    TextLines& lines_;
};

class StreamByteSink : public TextByteSink {
public:
    explicit StreamByteSink(FileStream& stream) : stream_(stream) {}
    bool Write(const uint8_t* bytes, int32_t count) override { return stream_.Write(bytes, count) == count; }

private:
    FileStream& stream_;
};

// Opens the file with the file system's own reports off: the editor says
// itself what a failed load or save means.
bool OpenQuietly(FileStream& stream, const RcString& fullPath, uint32_t mode) {
    AutoString root(GetContainerPart(fullPath));
    FileSystem* fileSystem = root->IsEmpty() ? nullptr : OpenFileSystem(root, kCreateNever);
    if (!fileSystem) {
        TakeTaskError(1);
        return false;
    }
    AutoString inner(GetInnerPart(fullPath));
    FileNameString path;
    path.Init(inner, fileSystem->GetCaseMode());
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    const int opened = stream.Open(fileSystem, path, mode, kOpEditor);
    fileSystem->SetErrorReportMode(reportMode);
    path.Release();
    TakeTaskError(1);
    fileSystem->Lock();
    fileSystem->Release(1);
    return opened != 0;
}

}  // namespace

TextLines* LoadEditorFile(const RcString& path, int32_t tabWidth, TabWidthQuestion* question,
                          LineLoadResult* result) {
    *result = LineLoadResult{};
    FileStream stream;
    if (!OpenQuietly(stream, path, FileStream::kModeRead)) {
        result->error = kLoadErrorRead;
        return nullptr;
    }
    TextLines* lines = NewTextLines();
    if (!lines) {
        result->error = kLoadErrorMemory;
        return nullptr;
    }
    StreamByteSource source(stream);
    LinesSink sink(*lines);
    const LineLoadOptions options = {tabWidth, question, ClassifyHighChar};
    *result = LoadTextLines(source, sink, options);
    stream.Close();
    if (result->error != kLoadErrorNone) {
        DeleteTextLines(lines);
        return nullptr;
    }
    // A document holds one line at least.
    if (lines->Count() == 0 && !lines->Insert(0, "", 0)) {
        DeleteTextLines(lines);
        result->error = kLoadErrorMemory;
        return nullptr;
    }
    return lines;
}

bool SaveEditorFile(const RcString& path, const TextLines& lines, const LineWriteOptions& options) {
    FileStream stream;
    if (!OpenQuietly(stream, path, FileStream::kModeWrite)) return false;
    const TextLinesSource source(lines);
    StreamByteSink sink(stream);
    const bool written = WriteTextLines(source, options, sink);
    const bool closed = stream.Close() != 0;
    TakeTaskError(1);
    return written && closed;
}
