// The older version's REMOVE.LOG turned into REMOVE.DAT records: the
// header's directory flag, the kinds in file order with upper-case tags,
// the removal shortcut's double record, and damaged records skipped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "companions/setup/remove_log.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct LogRecord {
    std::string path;
    std::string kind;
};

// Builds a log as an 8-byte header of four letters and a 32-bit value with its low byte first,
// then one fixed-size record per entry. Just the lowest and highest bytes of the value are carried
// over: 0x01000000 becomes 0, 0, 0, 1, while a value with bits in the two middle bytes would be
// written as 0 there.
Bytes Log(uint32_t createdDirectory, const std::vector<LogRecord>& records) {
    Bytes log = {'V', 'L', 'O', 'G', static_cast<uint8_t>(createdDirectory), 0, 0,
                 static_cast<uint8_t>(createdDirectory >> 24)};
    for (const LogRecord& r : records) {
        Bytes record(kRemoveRecordSize, 0);
        const std::string texts = r.path + std::string(1, '\0') + r.kind;
        // Texts longer than the record are cut at its end. A path of 266 characters therefore
        // fills the record with no NUL at all, and a kind of 300 letters loses its NUL but leaves
        // the path's in place. Shorter texts end in the zero padding.
        memcpy(record.data(), texts.data(), texts.size() < record.size() ? texts.size() : record.size());
        log.insert(log.end(), record.begin(), record.end());
    }
    return log;
}

std::vector<std::string> Convert(const Bytes& log) {
    RemoveRecordList records;
    // Success is expected for each log, even one whose header is cut short, so damage shows up as
    // absent records and not as a false result.
    EXPECT_TRUE(ConvertRemoveLog(log.data(), log.size(), "C:\\Velwin", &records));
    std::vector<std::string> texts;
    for (int32_t i = 0; i < records.Count(); ++i) {
        const char* text = reinterpret_cast<const char*>(records.Record(i));
        // The text is read as a C string, which relies on a NUL no later than the record's last
        // byte.
        EXPECT_EQ(records.Record(i)[kRemoveRecordSize - 1], 0);
        texts.push_back(text);
    }
    return texts;
}

struct LogCase {
    const char* name;
    Bytes log;
    std::vector<std::string> records;
};

TEST(RemoveLogTest, RecordsConvertInFileOrder) {
    const std::string removal = "C:\\Menu\\Velwin\\Velwin Entfernen.lnk";
    // The longest path whose kind "FILE" still ends inside the record.
    const std::string longest(260, 'p');
    const LogCase cases[] = {
        {"header 0, shortcuts only", Log(0, {{"C:\\Menu\\a.lnk", "FILE"}, {"C:\\Menu\\b.lnk", "FILE"}}),
         {"LNKC:\\Menu\\a.lnk", "LNKC:\\Menu\\b.lnk"}},
        {"header not 0", Log(1, {{"C:\\Menu", "DIR"}}), {"DIRC:\\Velwin", "GRPC:\\Menu"}},
        {"only the high byte set", Log(0x01000000, {}), {"DIRC:\\Velwin"}},
        {"the removal shortcut gives two records", Log(0, {{removal, "FILE"}}),
         {"LNK" + removal, "LNDC:\\Menu\\Velwin"}},
        {"classes", Log(0, {{"WinZip", ".ZIP"}, {"Arj", ".ARJ"}, {"Rar", ".RAR"}, {"Img", ".VEL"}}),
         {"ZIPWinZip", "ARJArj", "RARRar", "VELImg"}},
        {"other kinds give nothing", Log(0, {{"x", ".LHA"}, {"y", "file"}, {"z", ""}}), {}},
        {"a path without NUL is skipped", Log(0, {{std::string(266, 'x'), ""}, {"C:\\a.lnk", "FILE"}}),
         {"LNKC:\\a.lnk"}},
        {"a kind without NUL is skipped", Log(0, {{"C:\\a.lnk", std::string(300, 'F')}, {"C:\\b.lnk", "FILE"}}),
         {"LNKC:\\b.lnk"}},
        {"the longest path fits", Log(0, {{longest, "FILE"}}), {"LNK" + longest}},
        {"a short tail is ignored", [] {
             Bytes log = Log(0, {{"C:\\a.lnk", "FILE"}});
             // 100 bytes are less than one record of 266, so they must not become a second one.
             log.insert(log.end(), 100, 'F');
             return log;
         }(),
         {"LNKC:\\a.lnk"}},
        {"a header cut short gives nothing", Bytes{'V', 'L', 'O', 'G', 1}, {}},
    };
    for (const LogCase& c : cases) EXPECT_EQ(Convert(c.log), c.records) << c.name;
}

}  // namespace
