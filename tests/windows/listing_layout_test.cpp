// The lines of a listing of entries without a window: the header of the
// shown columns, columns as wide as their widest field (at least their least
// widths), sizes of 10 and 19 digits that widen the size column instead of
// shifting the columns after it, and the directory marker where the reader
// of listing lines looks for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "windows/listing/listing_layout.h"

namespace {

// Three blanks, <DIR> and two blanks make ten characters, the least size width of 9 plus the blank
// after the column. In the directory layout '>' lands on column 21.
constexpr char kMarker[] = "   <DIR>  ";
constexpr char kDate[] = "2026-12-16";
constexpr char kTime[] = "23:24:12";
constexpr int32_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kArchive = 0x20;

// Each code goes to the position of its place in the list and is shown unless it is kNoColumn. The
// entries of hidden are positions, not column codes: {4} hides the fifth column. Both lists must
// stay within the layout's arrays, since the values are written straight into them.
ColumnLayout LayoutOf(std::vector<int32_t> codes, std::vector<int32_t> hidden = {}) {
    ColumnLayout layout = {};
    layout.positionCount = int32_t(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        layout.codes[i] = codes[i];
        layout.visible[i] = codes[i] != kNoColumn;
    }
    for (int32_t position : hidden) layout.visible[position] = false;
    return layout;
}

const ColumnLayout kDirectoryLayout =
    LayoutOf({kColumnIcon, kColumnName, kColumnExtension, kColumnSize, kColumnAttributes, kColumnModificationDate,
              kColumnModificationTime});

// The texts are indexed by column code, so their order has to follow the code values and not the
// order of a layout. The blanks before Size bring its 'e' to the column that the reader probes.
ListingHeadings Headings() {
    ListingHeadings headings = {};
    const char* texts[kColumnCodeCount] = {"",        "Name", "Ext",     "    Size", "Attr",     "Created",
                                           "Time",    "Modified", "Time", "Accessed", "Time", "Path"};
    for (int32_t i = 0; i < kColumnCodeCount; ++i) headings.texts[i] = texts[i];
    return headings;
}

struct Entry {
    std::string name;
    bool directory;
    int64_t size;
    int32_t attributes;
    std::string path;
};

// The row borrows the entry's strings, so the entry must outlive it; the calls below use the row
// within one expression. Even time slots get the date text and odd ones the time text, matching
// the pairs of date and time columns.
ListingRow RowOf(const Entry& entry) {
    ListingRow row = {};
    row.name = entry.name.c_str();
    row.nameLength = int32_t(entry.name.size());
    row.isDirectory = entry.directory;
    row.size = entry.size;
    row.attributes = entry.attributes;
    for (int32_t i = 0; i < kListingTimeTexts; ++i) row.times[i] = i % 2 ? kTime : kDate;
    row.path = entry.path.c_str();
    row.pathLength = int32_t(entry.path.size());
    return row;
}

struct Listing {
    ListingColumns columns;
    std::vector<std::string> lines;  // the header first
};

// Runs the two passes a listing needs. Every row is measured before the columns are planned,
// because one long name moves the columns of all lines, the header included. Both passes must get
// the same entries and the same namesWhole, or a field could be wider than its planned column.
Listing ListingOf(const std::vector<Entry>& entries, const ColumnLayout& layout = kDirectoryLayout,
                  bool namesWhole = false) {
    ListingWidths widths = LeastListingWidths();
    for (const Entry& entry : entries) MeasureListingRow(RowOf(entry), namesWhole, &widths);
    Listing listing;
    PlanListingColumns(layout, widths, &listing.columns);
    // The 16 bytes past the line room are guard bytes. They hold '~', which none of the test
    // fields contains, so a write beyond the room shows up.
    std::vector<char> buffer(size_t(listing.columns.lineRoom) + 16, '~');
    const int32_t headerLength = WriteListingHeader(listing.columns, Headings(), buffer.data());
    // Strictly less, because the terminating zero needs a byte of the room as well.
    EXPECT_LT(headerLength, listing.columns.lineRoom);
    listing.lines.emplace_back(buffer.data(), size_t(headerLength));
    for (const Entry& entry : entries) {
        // Refilled for each row, so that leftovers of a longer earlier line cannot pass for output
        // of this one.
        std::fill(buffer.begin(), buffer.end(), '~');
        const int32_t length = WriteListingRow(listing.columns, RowOf(entry), namesWhole, kMarker, buffer.data());
        EXPECT_LT(length, listing.columns.lineRoom) << entry.name;
        EXPECT_EQ('\0', buffer[size_t(length)]) << entry.name;
        for (size_t i = size_t(listing.columns.lineRoom); i < buffer.size(); ++i)
            EXPECT_EQ('~', buffer[i]) << entry.name << " written past the line room";
        listing.lines.emplace_back(buffer.data(), size_t(length));
    }
    return listing;
}

// Where the reader of listing lines finds a directory.
bool ReaderSeesDirectory(const Listing& listing, const std::string& line) {
    // One character decides, without a search for the marker. With the least widths it is column
    // 21: '>' in a directory line, 'e' in the header, a digit or a blank in a file line. The
    // length check covers lines that end before that column.
    const size_t probe = size_t(listing.columns.markerColumn + kListingMarkerProbe);
    return probe < line.size() && (line[probe] == '>' || line[probe] == 'e');
}

TEST(ListingLayout, LinesShowTheHeaderAndEachEntryInTheShownColumns) {
    const Listing listing = ListingOf({{"SUB", true, 0, 0, ""},
                                       {"README.TXT", false, 1234, kArchive, ""},
                                       {"SECRET.BIN", false, 0, kReadOnly | kHidden | kSystem | kArchive, ""},
                                       {"NOEXT", false, 7, 0, ""}});
    const std::vector<std::string> wanted = {
        "Name     Ext      Size  Attr Modified   Time",
        "SUB              <DIR>  ---- 2026-12-16 23:24:12",
        "README   TXT       1234 ---A 2026-12-16 23:24:12",
        "SECRET   BIN          0 RHSA 2026-12-16 23:24:12",
        "NOEXT                 7 ---- 2026-12-16 23:24:12",
    };
    EXPECT_EQ(wanted, listing.lines);
    EXPECT_EQ(0, listing.columns.nameColumn);
    EXPECT_EQ(9, listing.columns.extensionColumn);
    EXPECT_EQ(8, listing.columns.nameWidth);
    EXPECT_EQ(4, listing.columns.extensionWidth);
}

TEST(ListingLayout, NameAndExtensionColumnsTakeTheLongestPartAmongTheEntries) {
    // Widths count the parts after the split: LONGER-NAME has 11 characters, and ARCHIVE.TAR.GZ
    // splits into ARCHIVE.TAR with 11 and GZ. A directory name is not split, so DIRECTORY.WITHDOT
    // counts 17. With namesWhole README.TEXTFILE counts 15 while the extension keeps its least
    // width of 4.
    const struct Case {
        const char* what;
        std::vector<Entry> entries;
        bool namesWhole;
        int32_t nameWidth, extensionWidth;
    } cases[] = {
        {"no entries keep the least widths", {}, false, 8, 4},
        {"short names keep the least widths", {{"A.B", false, 1, 0, ""}}, false, 8, 4},
        {"a long name part", {{"LONGER-NAME.TXT", false, 1, 0, ""}}, false, 11, 4},
        {"a long extension", {{"A.HTMLFILE", false, 1, 0, ""}}, false, 8, 8},
        {"split at the last dot", {{"ARCHIVE.TAR.GZ", false, 1, 0, ""}}, false, 11, 4},
        {"a directory keeps its name whole", {{"DIRECTORY.WITHDOT", true, 0, 0, ""}}, false, 17, 4},
        {"names kept whole", {{"README.TEXTFILE", false, 1, 0, ""}}, true, 15, 4},
    };
    for (const Case& c : cases) {
        const Listing listing = ListingOf(c.entries, kDirectoryLayout, c.namesWhole);
        EXPECT_EQ(c.nameWidth, listing.columns.nameWidth) << c.what;
        EXPECT_EQ(c.extensionWidth, listing.columns.extensionWidth) << c.what;
        EXPECT_EQ(c.nameWidth + 1, listing.columns.extensionColumn) << c.what;
    }
}

TEST(ListingLayout, LargeSizesWidenTheSizeColumnAndKeepTheMarkerFindable) {
    const struct Case {
        const char* what;
        int64_t size;
        int32_t sizeWidth;
    } cases[] = {
        {"nine digits fit the least width", 999999999, 9},
        {"ten digits", 1000000000, 10},
        {"a 5 GB file", int64_t(5) << 30, 10},
        {"nineteen digits", INT64_MAX, 19},
    };
    for (const Case& c : cases) {
        const Listing listing = ListingOf({{"DIR", true, 0, 0, ""}, {"BIG.BIN", false, c.size, 0, ""},
                                           {"SMALL.TXT", false, 5, kArchive, ""}});
        const std::string digits = std::to_string(c.size);
        ASSERT_EQ(4u, listing.lines.size()) << c.what;
        const std::string& directory = listing.lines[1];
        const std::string& big = listing.lines[2];
        const std::string& small = listing.lines[3];
        // The size ends where the column ends, the attributes follow one
        // blank later on every line.
        const size_t sizeStart = 9 + 5;
        // The names and extensions here fit their least widths, so the size starts at 14. With ten
        // digits the attributes start at 14 + 10 + 1 = 25, with nineteen at 34.
        const size_t attributes = sizeStart + size_t(c.sizeWidth) + 1;
        EXPECT_EQ(digits, big.substr(attributes - 1 - digits.size(), digits.size())) << c.what;
        EXPECT_EQ("----", big.substr(attributes, 4)) << c.what;
        EXPECT_EQ("---A", small.substr(attributes, 4)) << c.what;
        EXPECT_EQ("----", directory.substr(attributes, 4)) << c.what;
        EXPECT_EQ("Attr", listing.lines[0].substr(attributes, 4)) << c.what;
        // The heading moves with the right edge of the column and ends one column before the last
        // digit. Its 'e' therefore stands at attributes - 3, the same column as the '>' of the
        // marker.
        EXPECT_EQ("Size", listing.lines[0].substr(attributes - 6, 4)) << c.what;
        EXPECT_TRUE(ReaderSeesDirectory(listing, listing.lines[0])) << c.what << ": the reader passes the header";
        EXPECT_EQ("<DIR>", directory.substr(attributes - 7, 5)) << c.what;
        EXPECT_TRUE(ReaderSeesDirectory(listing, directory)) << c.what;
        // The probed column holds the last digit but one of the large size; in the small file's
        // line it is the blank before the 5.
        EXPECT_FALSE(ReaderSeesDirectory(listing, big)) << c.what;
        EXPECT_FALSE(ReaderSeesDirectory(listing, small)) << c.what;
        EXPECT_LE(int32_t(listing.lines[1].size()) + 1, listing.columns.lineRoom) << c.what;
    }
}

TEST(ListingLayout, OnlyTheShownColumnsTakeRoomInLayoutOrder) {
    const struct Case {
        const char* what;
        ColumnLayout layout;
        const char* header;
        const char* line;
        bool readerFindsColumns;
    } cases[] = {
        {"hidden positions are left out",
         LayoutOf({kColumnIcon, kColumnName, kColumnExtension, kColumnSize, kColumnAttributes}, {4}),
         "Name     Ext      Size", "FILE     TXT         12", true},
        {"columns in another order",
         LayoutOf({kColumnSize, kColumnName, kColumnIcon, kColumnExtension, kColumnCreationTime}),
         "    Size  Name     Ext  Time", "       12 FILE     TXT  23:24:12", true},
        {"no size column: no marker", LayoutOf({kColumnName, kColumnExtension, kColumnAccessDate}),
         "Name     Ext  Accessed", "FILE     TXT  2026-12-16", false},
        {"unused positions", LayoutOf({kNoColumn, kColumnName, kNoColumn, kColumnExtension}), "Name     Ext",
         "FILE     TXT", false},
    };
    // Column starts follow the order: with the size first, its 9 characters and one blank put the
    // name at column 10. A hidden or unused position adds neither characters nor a blank, and
    // blanks at the end of a line are trimmed.
    for (const Case& c : cases) {
        const Listing listing = ListingOf({{"FILE.TXT", false, 12, 0, ""}}, c.layout);
        EXPECT_EQ(c.header, listing.lines[0]) << c.what;
        EXPECT_EQ(c.line, listing.lines[1]) << c.what;
        // Column 0 is a valid start, so absence is told by a negative number. The marker belongs
        // to the size column; without that column the reader has nothing to probe, even though
        // name and extension are shown.
        const bool found = listing.columns.nameColumn >= 0 && listing.columns.extensionColumn >= 0 &&
                           listing.columns.markerColumn >= 0;
        EXPECT_EQ(c.readerFindsColumns, found) << c.what;
    }
}

TEST(ListingLayout, PathColumnIsAsWideAsTheLongestPathBelowTheRoot) {
    // SUB\DEEPER\DOWN has 15 characters, so the path takes columns 14 to 28 and the size starts at
    // 30. The entry with an empty path gets blanks there.
    const ColumnLayout layout = LayoutOf({kColumnName, kColumnExtension, kColumnPath, kColumnSize});
    const Listing listing = ListingOf({{"A.TXT", false, 1, 0, "SUB"}, {"B.TXT", false, 2, 0, "SUB\\DEEPER\\DOWN"},
                                       {"C.TXT", false, 3, 0, ""}},
                                      layout);
    const std::vector<std::string> wanted = {
        "Name     Ext  Path                Size",
        "A        TXT  SUB                     1",
        "B        TXT  SUB\\DEEPER\\DOWN         2",
        "C        TXT                          3",
    };
    EXPECT_EQ(wanted, listing.lines);
    const Listing shortPaths = ListingOf({{"A.TXT", false, 1, 0, "S"}}, layout);
    EXPECT_EQ("Name     Ext  Path     Size", shortPaths.lines[0]);
}

TEST(ListingLayout, TheAllFieldsLayoutFitsItsLineRoom) {
    const ColumnLayout layout =
        LayoutOf({kColumnIcon, kColumnName, kColumnExtension, kColumnSize, kColumnAttributes, kColumnCreationDate,
                  kColumnCreationTime, kColumnModificationDate, kColumnModificationTime, kColumnAccessDate,
                  kColumnAccessTime, kColumnPath});
    // The name part has 26 characters, the extension 13 and the size 19, so these fields outgrow
    // their least widths together. The line room exceeds the written line by two bytes: one for
    // the trimmed blank and one for the terminating zero.
    const Listing listing = ListingOf({{"A-VERY-LONG-NAME-OF-A-FILE.SOMEEXTENSION", false, INT64_MAX,
                                        kReadOnly | kArchive, "DEEP\\DOWN\\BELOW\\THE\\ROOT"}},
                                      layout);
    // The line fills every column; only the blank after the last is trimmed.
    EXPECT_EQ(int32_t(listing.lines[1].size()) + 2, listing.columns.lineRoom);
    EXPECT_EQ("Name                       Ext                         Size  Attr Created    Time     "
              "Modified   Time     Accessed   Time     Path",
              listing.lines[0]);
}

}  // namespace
