#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/deflate_codec_archive.h"
// A tiny archive format for the tests of the archive base: a magic word and
// one record per stored member (file or directory) with its whole stored
// path ('/' separated), then its packed bytes (stored or deflated, optionally
// with the traditional cipher). The class reads it into the catalog,
// extracts and adds members through the deflate glue, and writes it back
// through the new-container machinery of the base. Test knobs make AddEntry
// fail or let the write-back give way after every member.
//
// Record: u8 type (1 file, 2 directory, 0 end), u8 method (0 stored,
// 8 deflated; 0x80 encrypted), u16 name length, name, u32 attributes,
// u64 time (DateTime value), u32 CRC, u64 size, u64 packed size, data.

constexpr uint8_t kFakeTypeEnd = 0;
constexpr uint8_t kFakeTypeFile = 1;
constexpr uint8_t kFakeTypeDirectory = 2;
constexpr uint8_t kFakeMethodStored = 0;
constexpr uint8_t kFakeMethodDeflated = 8;
constexpr uint8_t kFakeEncrypted = 0x80;
constexpr int32_t kFakeHeaderBytes = 36;
// The message head of a failed write-back.
constexpr int kFakeCommitFailedText = 846;

// One member of a container built for a test (stored, not encrypted).
struct FakeMember {
    uint8_t type;
    std::string name;  // stored path; directories end in '/'
    std::string data;
    uint32_t attributes = 0x20;
    uint64_t time = 0;
};
// The bytes of a container holding these members.
std::string FakeArchiveBytes(const std::vector<FakeMember>& members);
// The members a container's bytes hold (type, name, data after decoding
// stored members; deflated or encrypted members keep their packed bytes),
// or false when the bytes are not a well-formed container.
struct FakeRecord {
    uint8_t type;
    uint8_t method;
    std::string name;
    uint32_t attributes;
    uint64_t time;
    uint32_t crc;
    uint64_t size;
    std::string packed;
};
bool ParseFakeArchive(const std::string& bytes, std::vector<FakeRecord>* records);

class FakeEntry : public ArchiveEntry {
public:
    FakeEntry(const uint8_t* raw, int32_t length) : ArchiveEntry(raw, length) {}
    ~FakeEntry() override;
    uint8_t method = kFakeMethodStored;
    int64_t newOffset = 0;
};

class FakeArchive : public DeflateCodecArchive {
public:
    // The archive of the open stream (owned from then on), or null with
    // task error 5001 and the stream left to the caller.
    static FakeArchive* Open(const RcString& rootPath, FileStream* stream);

    // What the format provides.
    ArchiveEntry* CreateEntry(const uint8_t* raw, int32_t length) override;
    int ExtractEntry(const FileNameString& path, ArchiveOpenFile* record) override;
    int AddEntry(ArchiveOpenFile* record, const FileNameString& path) override;
    int CommitArchive() override;
    int CreateDirectory(const FileNameString& path) override;
    int RemoveDirectory(const FileNameString& path) override;
    int RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                    const FileNameString& newName) override;
    RcString GetDisplayName() override;
    int32_t SetAttributes(const FileNameString& path, int32_t attributes, int hint) override;
    int DeleteFile(const FileNameString& path, int recycle) override;
    int MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) override;
    RcString GetDescription() override;

    // Test access
    int32_t ModifyState() const { return modifyState_; }
    int64_t ArchiveEnd() const { return archiveEnd_; }
    uint32_t WriteBackDue() const { return writeBackDue_; }
    const SortedVector& Catalog() const { return catalog_; }
    const SortedVector& LooseEntries() const { return looseEntries_; }
    const SortedVector& ContainerOrder() const { return containerOrder_; }
    void SetRefusal(int32_t fileError) { refusal_ = fileError; }
    void SetEncryptNew(int32_t on) { encryptNew_ = on; }
    // The next AddEntry calls fail with this result (0: none).
    int failAddWith = 0;
    // The write-back gives way after every member (as if a task waited).
    bool yieldEveryMember = false;
    int addCalls = 0;
    int commitCalls = 0;
    int commitYields = 0;
    int completedCommits = 0;

private:
    FakeArchive(const RcString& rootPath, FileStream* stream);
    int Load();
    // Every entry with a place in the archive, in the order it is written.
    void CollectMembers(std::vector<FakeEntry*>* members) const;
    int WriteRecord(FakeEntry* entry);
};
