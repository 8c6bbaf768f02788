#pragma once
// Where the reader takes a help file's bytes from: a file read with the
// standard C calls ("rb", seeking freely) or a block of memory (the tests
// and fuzzers). A read that cannot be satisfied in full fails.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class HelpSource {
public:
    virtual ~HelpSource() = default;
    virtual uint32_t Size() const = 0;
    virtual bool ReadAt(uint32_t offset, void* destination, uint32_t count) = 0;
};

class MemoryHelpSource : public HelpSource {
public:
    MemoryHelpSource(const uint8_t* data, size_t size);
    uint32_t Size() const override { return size_; }
    bool ReadAt(uint32_t offset, void* destination, uint32_t count) override;

private:
    const uint8_t* data_;
    uint32_t size_;
};

class StdioHelpSource : public HelpSource {
public:
    // Null when the file cannot be opened.
    static StdioHelpSource* Open(const char* path);
    ~StdioHelpSource() override;
    uint32_t Size() const override { return size_; }
    bool ReadAt(uint32_t offset, void* destination, uint32_t count) override;

private:
    StdioHelpSource(FILE* file, uint32_t size) : file_(file), size_(size) {}
    FILE* file_;
    uint32_t size_;
};
