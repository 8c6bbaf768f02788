#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/codec/crc.h"
// A ZIP archive in memory whose members are stored as they are: what tests
// need to put a program or a document inside an archive.

namespace stored_zip {

inline void Put16(std::string& out, uint32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace stored_zip

// Members are (name with '/' between directories, content).
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
    using stored_zip::Put16;
    using stored_zip::Put32;
    std::string out, central;
    for (const auto& member : members) {
        const std::string& name = member.first;
        const std::string& data = member.second;
        std::string fixed;
        Put16(fixed, 10);      // version needed
        Put16(fixed, 0);       // flags
        Put16(fixed, 0);       // stored
        Put16(fixed, 0x6000);  // 12:00:00
        Put16(fixed, 0x5021);  // 2020-01-01
        Put32(fixed, ComputeCrc32(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        Put32(fixed, uint32_t(data.size()));
        Put32(fixed, uint32_t(data.size()));
        Put16(fixed, uint32_t(name.size()));
        Put16(fixed, 0);
        const uint32_t offset = uint32_t(out.size());
        Put32(out, 0x04034B50u);
        out += fixed + name + data;
        Put32(central, 0x02014B50u);
        Put16(central, 20);
        central += fixed;
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0x20);
        Put32(central, offset);
        central += name;
    }
    const uint32_t centralOffset = uint32_t(out.size());
    out += central;
    Put32(out, 0x06054B50u);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(members.size()));
    Put16(out, uint32_t(members.size()));
    Put32(out, uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}
