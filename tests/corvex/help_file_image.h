#pragma once
// What the help-file fuzzers and tests share: a help file built in memory around the
// internal files a fuzzer takes from its input (header, the files, and a
// directory of one leaf page), a report that only checks what it is told,
// and the splitting of an input into length-prefixed parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corvex/reader/help_file.h"
#include "corvex/reader/help_source.h"
#include "foundation/system/byte_order.h"

struct HelpImagePart {
    const char* name;
    const uint8_t* data;
    size_t size;
};

inline void AppendLe32(std::vector<uint8_t>* out, uint32_t value) {
    uint8_t bytes[4];
    WriteLe32(bytes, value);
    out->insert(out->end(), bytes, bytes + 4);
}

inline void AppendInternalHeader(std::vector<uint8_t>* out, size_t size) {
    AppendLe32(out, static_cast<uint32_t>(size + kInternalHeaderSize));
    AppendLe32(out, static_cast<uint32_t>(size));
    out->push_back(0);
}

// The parts' names and offsets must fit one 1024-byte directory page.
inline std::vector<uint8_t> HelpFileImage(const HelpImagePart* parts, size_t count) {
    std::vector<uint8_t> out(kHelpHeaderSize, 0);
    std::vector<uint8_t> leaf;
    for (size_t i = 0; i < count; ++i) {
        leaf.insert(leaf.end(), parts[i].name, parts[i].name + strlen(parts[i].name) + 1);
        AppendLe32(&leaf, static_cast<uint32_t>(out.size()));
        AppendInternalHeader(&out, parts[i].size);
        out.insert(out.end(), parts[i].data, parts[i].data + parts[i].size);
    }
    uint32_t directory = static_cast<uint32_t>(out.size());
    std::vector<uint8_t> tree(38 + kDirectoryPageSize, 0);
    WriteLe16(&tree[0], 0x293B);
    WriteLe16(&tree[4], kDirectoryPageSize);
    WriteLe16(&tree[30], 1);
    WriteLe16(&tree[32], 1);
    WriteLe32(&tree[34], static_cast<uint32_t>(count));
    uint8_t* page = &tree[38];
    WriteLe16(page + 2, static_cast<uint32_t>(count));
    WriteLe16(page + 4, 0xFFFF);
    WriteLe16(page + 6, 0xFFFF);
    if (leaf.size() > kDirectoryPageSize - 8)
        abort();
    memcpy(page + 8, leaf.data(), leaf.size());
    AppendInternalHeader(&out, tree.size());
    out.insert(out.end(), tree.begin(), tree.end());
    WriteLe32(&out[0], kHelpFileMagic);
    WriteLe32(&out[4], directory);
    WriteLe32(&out[8], 0xFFFFFFFF);
    WriteLe32(&out[12], static_cast<uint32_t>(out.size()));
    return out;
}

// The first input byte chooses what the fuzzer builds; false when there is
// none.
inline bool TakeChoice(const uint8_t** data, size_t* size, uint8_t* choice) {
    if (*size < 1)
        return false;
    *choice = **data;
    ++*data;
    --*size;
    return true;
}

// The choice byte's bits shared by the fuzzers that build a |SYSTEM.
constexpr uint8_t kChooseCompressed = 1;
constexpr uint8_t kChooseHc30 = 2;

// The parts of a built help file: first a |SYSTEM header (no records) of
// HC30 or HC31, with LZ77-compressed topics or without, as the first
// input byte chooses (taken from the input; `chosen` is false when the
// input is empty).
class FuzzParts {
public:
    FuzzParts(const uint8_t** data, size_t* size) : system_(12, 0) {
        chosen = TakeChoice(data, size, &choice);
        WriteLe16(&system_[0], 0x036C);
        WriteLe16(&system_[2], (choice & kChooseHc30) ? kMinorHc30 : kMinorHc31);
        WriteLe16(&system_[4], 1);
        WriteLe16(&system_[10], (choice & kChooseCompressed) ? kSystemFlagsLz77 : 0);
        Add({"|SYSTEM", system_.data(), system_.size()});
    }
    void Add(const HelpImagePart& part) {
        if (count < sizeof parts / sizeof parts[0])
            parts[count++] = part;
    }
    bool chosen;
    uint8_t choice = 0;
    HelpImagePart parts[4];
    size_t count = 0;

private:
    std::vector<uint8_t> system_;
};

// Takes a part of the input whose 16-bit length comes first; the rest
// when the input is shorter than the length says.
inline HelpImagePart TakePart(const char* name, const uint8_t** data, size_t* size) {
    HelpImagePart part = {name, *data, 0};
    if (*size < 2) {
        part.data = *data;
        return part;
    }
    size_t length = ReadLe16(*data);
    *data += 2;
    *size -= 2;
    part.data = *data;
    part.size = length < *size ? length : *size;
    *data += part.size;
    *size -= part.size;
    return part;
}

class FuzzHelpReport : public HelpReport {
public:
    void Warning(const HelpMessage& message) override { Check(message); }
    void Fatal(const HelpMessage& message) override {
        // One fatal error ends a run: the reader must not go on after it.
        if (fatal)
            abort();
        fatal = true;
        Check(message);
    }
    void Progress(int, int percent) override {
        if (percent < 0 || percent > 100)
            abort();
    }
    bool fatal = false;

private:
    static void Check(const HelpMessage& message) {
        if (message.detail && strlen(message.detail) > 4096)
            abort();
    }
};

// A help file built from the parts and opened; context is null when it did
// not open (a fatal error was reported).
class FuzzHelpFile {
public:
    FuzzHelpFile(const HelpImagePart* parts, size_t count)
        : image_(HelpFileImage(parts, count)), source_(image_.data(), image_.size()) {
        if (OpenHelpSource(&source_, false, 0, &report, &context) != kHelpOk)
            context = nullptr;
    }
    ~FuzzHelpFile() { CloseHelpFile(context); }
    FuzzHelpReport report;
    ConverterContext* context = nullptr;

private:
    std::vector<uint8_t> image_;
    MemoryHelpSource source_;
};

// A |SYSTEM of HC31 with a title record, for whole conversions.
inline std::vector<uint8_t> SystemWithTitle(const char* title) {
    constexpr uint16_t kSystemMagic = 0x036C;
    constexpr uint8_t kTitleRecord = 1;
    std::vector<uint8_t> system(12, 0);
    WriteLe16(&system[0], kSystemMagic);
    WriteLe16(&system[2], kMinorHc31);
    WriteLe16(&system[4], 1);
    size_t size = strlen(title) + 1;
    system.push_back(kTitleRecord);
    system.push_back(0);
    system.push_back(static_cast<uint8_t>(size));
    system.push_back(0);
    system.insert(system.end(), title, title + size);
    return system;
}
