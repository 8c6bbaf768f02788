// Drives the companion programs' windows-free core over files for the host
// check records_check.py, which reads what it writes with its own reader:
//   convert-log LOG TARGET-DIR OUT
//   rewrite adopt|keep-classes|remove-shortcuts|restore-classes|add-manual 95|nt SAME OLD OUT
//   list-data ARCHIVE
//   extract-data ARCHIVE NAME OUT
// rewrite writes the records kept to OUT and prints the plan's actions and
// saved records, one a line. list-data prints name, packed size, unpacked
// size and data offset per member. Exit 0 on success, 1 when the core
// refuses (damage, a failed member), 2 for a missing member, 3 on misuse or
// a file error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "companions/common/remove_records.h"
#include "companions/common/remove_writer.h"
#include "companions/setup/data_archive.h"
#include "companions/setup/remove_log.h"
#include "sfx/runtime/sfx_end_codes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends to out, which the callers pass in empty. A file of no bytes is a success; false stands
// for a failed open.
bool ReadFile(const char* path, Bytes* out) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0) out->insert(out->end(), block, block + n);
    fclose(file);
    return true;
}

// The records go to OUT.tmp, which is renamed to OUT when all are written.
class FileTarget final : public RemoveDatTarget {
public:
    // Only the two paths are set up here; the temporary file is not touched before
    // BeginReplacement.
    explicit FileTarget(const char* path) : path_(path), temporary_(std::string(path) + ".tmp") {}
    bool BeginReplacement() override {
        file_ = fopen(temporary_.c_str(), "wb");
        return file_ != nullptr;
    }
    // Needs a successful BeginReplacement before it, as file_ is null until then. A short write
    // counts as a failure.
    bool Write(const uint8_t* bytes, int32_t count) override {
        return fwrite(bytes, 1, static_cast<size_t>(count), file_) == static_cast<size_t>(count);
    }
    bool CommitReplacement() override {
        // Closing flushes what stdio still buffers, so a full disk may show up only here; the
        // rename waits for that result. file_ is cleared even when the close fails, so that
        // AbandonReplacement does not close it a second time.
        const bool closed = fclose(file_) == 0;
        file_ = nullptr;
        return closed && rename(temporary_.c_str(), path_.c_str()) == 0;
    }
    // Works with or without an open file, so it can follow a failed begin or a failed commit as
    // well as a failed write.
    void AbandonReplacement() override {
        if (file_ != nullptr) fclose(file_);
        file_ = nullptr;
        remove(temporary_.c_str());
    }

private:
    std::string path_;
    std::string temporary_;
    FILE* file_ = nullptr;
};

// Gives 3 for an unreadable log or a failed output and 1 for a log the converter refuses. The
// output is started after the conversion, so a refused log leaves OUT alone.
int ConvertLog(const char* logPath, const char* targetDir, const char* outPath) {
    Bytes log;
    if (!ReadFile(logPath, &log)) return 3;
    RemoveRecordList records;
    if (!ConvertRemoveLog(log.data(), log.size(), targetDir, &records)) return 1;
    FileTarget target(outPath);
    RemoveDatWriter writer;
    writer.Create(&target);
    // The result of each append is not looked at, because Close reports at the end whether the
    // whole replacement succeeded.
    for (int32_t i = 0; i < records.Count(); ++i) writer.AppendRecord(records.Record(i));
    return writer.Close() ? 0 : 3;
}

// Takes the length from the record view, so the text needs no terminating zero. The index must be
// one the plan gave for these same bytes; it is not checked here.
std::string Text(const Bytes& old, int32_t index) {
    const RemoveRecordView record = RemoveRecordAt(old.data(), index);
    return std::string(record.Text(), static_cast<size_t>(record.textLength));
}

int Rewrite(const char* kindName, const char* platform, const char* same, const char* oldPath, const char* outPath) {
    static const char* const kKinds[] = {"adopt", "keep-classes", "remove-shortcuts", "restore-classes",
                                         "add-manual"};
    // The position in kKinds is cast to RemoveRewriteKind, so the names must stay in the order of
    // that enum: "remove-shortcuts" gives 2. An unknown name leaves -1 and ends with 3 before the
    // file is read.
    int32_t kind = -1;
    for (int32_t i = 0; i < 5; ++i) {
        if (strcmp(kindName, kKinds[i]) == 0) kind = i;
    }
    Bytes old;
    if (kind < 0 || !ReadFile(oldPath, &old)) return 3;
    // The plan refers to records by their index in old and holds no texts for the printing below,
    // so old has to stay unchanged until the writer is closed.
    RemoveRewritePlan plan;
    // Both words become flags by one comparison: a platform other than "nt" counts as 95, and a
    // SAME other than "1" counts as false.
    if (!PlanRemoveRewrite(old.data(), old.size(), static_cast<RemoveRewriteKind>(kind), strcmp(platform, "nt") == 0,
                           strcmp(same, "1") == 0, &plan)) {
        return 1;
    }
    for (int32_t i = 0; i < plan.actionCount; ++i) {
        const RemoveAction& action = plan.actions[i];
        if (action.kind == kRemoveDeleteShortcut) {
            // A delete line leaves off the tag at the front of the record's text, while the
            // restore and saved lines print the text with it. records_check.py reads these lines,
            // so a change of form has to be made on both sides.
            printf("delete %s\n", Text(old, action.record).substr(kRemoveTagSize).c_str());
        } else {
            printf("restore %s\n", Text(old, action.record).c_str());
        }
    }
    for (int32_t slot = 0; slot < kRemoveClassSlots; ++slot) {
        // A negative index means that the plan has no record for this slot; the saved directory,
        // group and link folder below use the same mark.
        if (plan.classRecord[slot] >= 0) printf("class %s\n", Text(old, plan.classRecord[slot]).c_str());
    }
    if (plan.savedDirectory >= 0) printf("saved-directory %s\n", Text(old, plan.savedDirectory).c_str());
    if (plan.savedGroup >= 0) printf("saved-group %s\n", Text(old, plan.savedGroup).c_str());
    if (plan.linkFolder >= 0) printf("link-folder %s\n", Text(old, plan.linkFolder).c_str());
    if (plan.manualPresent) printf("manual-present\n");
    FileTarget target(outPath);
    RemoveDatWriter writer;
    writer.Create(&target);
    // The kept records are passed on as their original bytes, in the plan's order. The plan has
    // been printed by now, so output on stdout does not mean that OUT was written.
    for (int32_t i = 0; i < plan.keptCount; ++i) writer.AppendRecord(RemoveRecordAt(old.data(), plan.kept[i]).bytes);
    return writer.Close() ? 0 : 3;
}

class VectorSink final : public DecodedSink {
public:
    // Accepts all it is given, so an extraction does not fail because of the sink.
    bool WriteDecoded(const uint8_t* bytes, int32_t count) override {
        data.insert(data.end(), bytes, bytes + count);
        return true;
    }
    Bytes data;
};

// Serves two commands: a null name lists the members, and outPath is then unused; otherwise the
// named member is extracted.
int DataArchive(const char* archivePath, const char* name, const char* outPath) {
    Bytes archive;
    if (!ReadFile(archivePath, &archive)) return 3;
    SfxMemoryReader reader(archive.data(), static_cast<int64_t>(archive.size()));
    DataArchiveDirectory directory;
    if (!directory.Read(reader)) return 1;
    if (name == nullptr) {
        for (int32_t i = 0; i < directory.Count(); ++i) {
            const DataArchiveEntry& entry = directory.Entry(i);
            printf("%s\t%d\t%d\t%lld\n", entry.name, entry.header.packSize, entry.header.unpSize,
                   static_cast<long long>(entry.DataOffset()));
        }
        return 0;
    }
    const DataArchiveEntry* entry = directory.Find(name);
    if (entry == nullptr) return 2;
    // The machine works in this buffer, which therefore has to outlive it.
    Bytes window(kDecodeWindowSize);
    DecodeMachine* machine = new DecodeMachine(window.data(), kDecodeWindowSize);
    VectorSink sink;
    const int32_t code = ExtractDataArchiveEntry(*machine, reader, *entry, &sink);
    delete machine;
    // OUT is opened after the member has come out complete, so a damaged member neither creates
    // nor truncates it.
    if (code != kSfxEndComplete) return 1;
    FILE* out = fopen(outPath, "wb");
    if (out == nullptr) return 3;
    const bool written = fwrite(sink.data.data(), 1, sink.data.size(), out) == sink.data.size();
    // The close comes first in the condition so that it also runs after a short write. An empty
    // member writes 0 of 0 bytes and succeeds.
    return fclose(out) == 0 && written ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    // argc includes the program's name, so three arguments after the command make 5. A known
    // command with the wrong number of arguments falls through to the usage line.
    if (argc == 5 && strcmp(argv[1], "convert-log") == 0) return ConvertLog(argv[2], argv[3], argv[4]);
    if (argc == 7 && strcmp(argv[1], "rewrite") == 0) return Rewrite(argv[2], argv[3], argv[4], argv[5], argv[6]);
    if (argc == 3 && strcmp(argv[1], "list-data") == 0) return DataArchive(argv[2], nullptr, nullptr);
    if (argc == 5 && strcmp(argv[1], "extract-data") == 0) return DataArchive(argv[2], argv[3], argv[4]);
    fprintf(stderr, "usage: see the head of companion_records_tool.cpp\n");
    return 3;
}
