/*
 * Exercises raw floppy access without hardware: the disk tests attach an ordinary file as drive A:
 * or B:, drive it through the track and sector functions or the device-level calls, and check
 * return values, task errors, questions asked and the bytes left in the file. Other tests compare
 * the format tables and error texts with fixed values. Order matters: an image is configured
 * before its device is opened, an expected question is queued before the call that asks it, and
 * the device is closed and the images reset before the file is read back.
 */
#include "fs/drives/raw_floppy.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/file_errors.h"
#include "platform/floppy_device.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/support/question_script.h"
#include "tests/support/string_helpers.h"

namespace {

// Each size is cylinders * 2 heads * sectors per track * 512 bytes. The first is 40 * 2 * 9 * 512
// = 368640 and the last is 80 * 2 * 21 * 512 = 1720320.
constexpr uint32_t kSize360 = 368640;
constexpr uint32_t kSize720 = 737280;
constexpr uint32_t kSize1200 = 1228800;
constexpr uint32_t kSize1440 = 1474560;
constexpr uint32_t kSize1680 = 1720320;

// Binary mode keeps the image byte for byte. A file that cannot be opened yields an empty string,
// so callers compare the size before they take substrings.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation lets a test reuse a file name without keeping the tail of a larger, earlier image.
// Text mode would turn every 0x0A byte into two bytes, and a numbered image contains such bytes,
// for example in sector 10.
void WriteWhole(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

// An image whose sector n holds the two bytes of n, then the fill byte.
std::string NumberedImage(uint32_t size) {
    std::string image(size, char(kFloppyFillByte));
    // The low byte comes first, so sector 2877 (0x0B3D) starts with 0x3D, 0x0B. Two bytes are
    // enough because the largest disk here has 3360 sectors.
    for (uint32_t sector = 0; sector < size / kFloppySectorSize; ++sector) {
        image[sector * kFloppySectorSize] = char(sector & 0xFF);
        image[sector * kFloppySectorSize + 1] = char(sector >> 8);
    }
    return image;
}

// Undoes the numbering of NumberedImage. The index counts sectors from the start of the buffer,
// not of the disk, so the result tells which disk sector a read really delivered there.
uint32_t SectorNumberAt(const std::vector<uint8_t>& buffer, size_t index) {
    return buffer[index * kFloppySectorSize] | buffer[index * kFloppySectorSize + 1] << 8;
}

// Gives each test a temporary directory for its image files and puts the floppy state, which
// outlives a single test, back to a known start. Tests normally go through Insert and then open
// the device.
class RawFloppyTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        GetText(0);
        ResetFsErrorTextBox();
        ResetDriveTable();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps test programs that run at the same time out of each other's
        // directory. Tests within one process use the same path in turn, which is why TearDown has
        // to empty and remove it.
        dir_ = std::string(temp) + "raw_floppy_test_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir_.c_str(), nullptr);
        // The drive type is remembered after the first query, so a type learned by an earlier test
        // would otherwise answer for this test's drive.
        ForgetFloppyDriveTypes();
    }
    void TearDown() override {
        // Devices are closed and images dropped before the files are deleted, since Windows does
        // not delete a file that is still open without delete sharing. Both drives are closed
        // whether or not the test opened them, which also covers a test that stopped at a failed
        // ASSERT.
        CloseFloppyDevice(0);
        CloseFloppyDevice(1);
        ResetFloppyImages();
        ForgetFloppyDriveTypes();
        ResetDriveTable();
        // Undoes InstallRawFloppyHooks, so that a later test does not reserve drives through the
        // raw device unless it installs the hooks itself.
        ResetDriveTableHooks();
        // A name can be listed more than once, as when one test rewrites g.img for every case; the
        // repeated delete just fails and is ignored. The files have to go first because
        // RemoveDirectoryA removes only an empty directory.
        for (const std::string& file : files_) DeleteFileA(file.c_str());
        RemoveDirectoryA(dir_.c_str());
        TaskSystemTest::TearDown();
    }

    // Writes the file and notes it for deletion in TearDown, but attaches it to no drive. Tests
    // use it directly for a disk that is swapped in later or for a configuration they check
    // themselves.
    std::string Image(const std::string& name, const std::string& contents) {
        std::string path = dir_ + "\\" + name;
        WriteWhole(path, contents);
        files_.push_back(path);
        return path;
    }

    // Drive A: of type driveType on an image with these contents.
    std::string Insert(int drive, const std::string& contents, int driveType, const char* name = "disk.img") {
        std::string path = Image(name, contents);
        // EXPECT is used because an ASSERT macro returns without a value and cannot stand in a
        // function that returns a string. Two disks in one test need different names, or the
        // second would overwrite the first one's file.
        EXPECT_EQ(1, ConfigureFloppyImage(drive, path.c_str(), driveType));
        return path;
    }

    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(RawFloppyTest, FormatsAWhole144DiskTrackByTrackWithTheFillByte) {
    // The image starts as an empty file, so its final size comes from formatting alone: 80
    // cylinders * 2 heads * 18 sectors * 512 bytes = 1474560.
    std::string path = Insert(0, "", kFloppyDrive1440);
    ASSERT_EQ(1, OpenFloppyDevice(0));
    ASSERT_EQ(1, LockFloppyVolume(0, kFloppyLockFull));
    for (int cylinder = 0; cylinder < 80; ++cylinder) {
        for (int head = 0; head < 2; ++head) ASSERT_EQ(1, FormatFloppyTrack(cylinder, head, 4, 0)) << cylinder;
    }
    ASSERT_EQ(1, UnlockFloppyVolume(0, kFloppyLockFull));
    CloseFloppyDevice(0);
    ResetFloppyImages();
    std::string image = ReadWhole(path);
    ASSERT_EQ(kSize1440, image.size());
    EXPECT_EQ(std::string(kSize1440, char(0xF6)), image);
}

TEST_F(RawFloppyTest, EachFormatGivesTheImageSizeAndGeometryOfItsTableRecord) {
    // The drive type used for each format number: format 0 needs type 1, formats 1 and 2 type 2,
    // format 3 type 3, and the rest type 4.
    const int driveTypeFor[kFloppyFormatCount] = {1, 2, 2, 3, 4, 4, 4, 4};
    for (int format = 0; format < kFloppyFormatCount; ++format) {
        SCOPED_TRACE(format);
        std::string path = Insert(0, "", driveTypeFor[format], ("f" + std::to_string(format) + ".img").c_str());
        ASSERT_EQ(1, OpenFloppyDevice(0));
        const FloppyDeviceParams& record = FloppyFormatTable[format];
        int lastCylinder = record.cylinders - 1;
        // Formatting the very last track first makes the empty file grow to the full size of the
        // format. With only track 0 formatted afterwards, everything between the two must still
        // read as zero.
        ASSERT_EQ(1, FormatFloppyTrack(lastCylinder, 1, format, 0));
        ASSERT_EQ(1, FormatFloppyTrack(0, 0, format, 0));
        // A cylinder past the format's end is refused before any device call.
        EXPECT_EQ(0, FormatFloppyTrack(record.cylinders, 0, format, 0));
        EXPECT_EQ(kErrFloppyFormatFailed, TakeTaskError(1));
        CloseFloppyDevice(0);
        ResetFloppyImages();
        std::string image = ReadWhole(path);
        ASSERT_EQ(size_t(record.bpb.totalSectors) * 512, image.size());
        FloppyGeometry geometry;
        // The geometry is derived again from nothing but the file size, which ties
        // FloppyGeometryOfSize to the same table record that produced the image.
        ASSERT_EQ(1, FloppyGeometryOfSize(image.size(), &geometry));
        EXPECT_EQ(record.cylinders, geometry.cylinders);
        EXPECT_EQ(record.bpb.heads, geometry.heads);
        EXPECT_EQ(record.bpb.sectorsPerTrack, geometry.sectorsPerTrack);
        EXPECT_EQ(record.trackLayoutCount, record.bpb.sectorsPerTrack);
        // Both formatted tracks hold the fill byte, the tracks between are unformatted.
        size_t track = size_t(geometry.sectorsPerTrack) * 512;
        EXPECT_EQ(std::string(track, char(0xF6)), image.substr(0, track));
        EXPECT_EQ(std::string(track, char(0xF6)), image.substr(image.size() - track));
        // This is cylinder 0, head 1, the track right after the first one. Fill bytes here would
        // mean that formatting head 0 ran past its own track.
        EXPECT_EQ(std::string(track, '\0'), image.substr(track, track));
    }
}

TEST_F(RawFloppyTest, FormatTableRecordsHoldTheDeviceParameterBytes) {
    // Format 4 (1.44 MB) and format 6 (1.68 MB, 2 sectors per cluster) as a
    // DOS device-parameter block.
    const uint8_t expected4[40] = {5,    7,    0, 0, 80, 0, 0, 0x00, 0x02, 1, 1, 0, 2, 224, 0, 0x40, 0x0B, 0xF0, 9, 0,
                                   18,   0,    2, 0, 0,  0, 0, 0,    0,    0, 0, 0, 0, 0,   0, 0,    0,    0,    18, 0};
    const uint8_t expected6[40] = {5,    7,    0, 0, 80, 0, 0, 0x00, 0x02, 2, 1, 0, 2, 16, 0, 0x20, 0x0D, 0xF0, 5, 0,
                                   21,   0,    2, 0, 0,  0, 0, 0,    0,    0, 0, 0, 0, 0,  0, 0,    0,    0,    21, 0};
    // Comparing raw memory fixes the field order and packing as well as the values: padding inside
    // the structure would shift every later field and fail here, even though the field checks
    // below would still pass.
    EXPECT_EQ(0, memcmp(expected4, &FloppyFormatTable[4], 40));
    EXPECT_EQ(0, memcmp(expected6, &FloppyFormatTable[6], 40));
    struct Row {
        int deviceType, cylinders, cluster, root, total, media, fat, track;
    };
    const Row rows[kFloppyFormatCount] = {
        {0, 40, 2, 112, 720, 0xFD, 2, 9},   {1, 80, 1, 224, 2400, 0xF9, 7, 15}, {7, 80, 1, 224, 2880, 0xF0, 9, 18},
        {2, 80, 2, 112, 1440, 0xF9, 3, 9},  {7, 80, 1, 224, 2880, 0xF0, 9, 18}, {7, 80, 1, 224, 3360, 0xF0, 10, 21},
        {7, 80, 2, 16, 3360, 0xF0, 5, 21},  {7, 80, 4, 16, 3360, 0xF0, 3, 21},
    };
    for (int format = 0; format < kFloppyFormatCount; ++format) {
        SCOPED_TRACE(format);
        const FloppyDeviceParams& record = FloppyFormatTable[format];
        const Row& row = rows[format];
        EXPECT_EQ(row.deviceType, record.deviceType);
        EXPECT_EQ(row.cylinders, record.cylinders);
        EXPECT_EQ(row.cluster, record.bpb.sectorsPerCluster);
        EXPECT_EQ(row.root, record.bpb.rootEntries);
        EXPECT_EQ(row.total, record.bpb.totalSectors);
        EXPECT_EQ(row.media, record.bpb.mediaByte);
        EXPECT_EQ(row.fat, record.bpb.sectorsPerFat);
        EXPECT_EQ(row.track, record.bpb.sectorsPerTrack);
        // The total must agree with the geometry, for example 80 * 2 * 21 = 3360 for formats 5 to
        // 7. Changing the cylinders or the sectors per track means changing the total as well.
        EXPECT_EQ(row.total, record.cylinders * 2 * record.bpb.sectorsPerTrack);
        // The FATs must be able to address every cluster (12 bits each).
        int dataSectors = row.total - 1 - 2 * row.fat - row.root * 32 / 512;
        // A 12-bit entry takes one and a half bytes, so 9 FAT sectors hold 9 * 512 * 2 / 3 = 3072
        // entries. Cluster numbers start at 2, hence the added 2: format 4 needs 2849 entries and
        // fits.
        EXPECT_GE(row.fat * 512 * 2 / 3, dataSectors / row.cluster + 2);
        // The sector count and the fill byte are stored a second time in the diskette parameter
        // table, so a change to a format record has to be repeated there.
        EXPECT_EQ(row.track, kDisketteParameterTables[format][4]);
        EXPECT_EQ(0xF6, kDisketteParameterTables[format][8]);
    }
    const uint8_t table4[11] = {0xDF, 0x02, 0x25, 0x02, 0x12, 0x02, 0xFF, 0x6C, 0xF6, 0x0F, 0x08};
    EXPECT_EQ(0, memcmp(table4, kDisketteParameterTables[4], 11));
}

// In an interleaved track, even positions n hold sector n / 2 + 1 and odd positions continue from
// the upper half. With 21 sectors, position 1 holds 12, position 19 holds 21 and position 20 holds
// 11; with 18 sectors the upper half starts at 10.
TEST_F(RawFloppyTest, TrackLayoutsInterleaveTwentyOneSectorTracksAndFormatTwo) {
    std::vector<int> layout5, layout2, layout4;
    for (int n = 0; n < 21; ++n) layout5.push_back(FloppyTrackSectorNumber(5, n));
    for (int n = 0; n < 18; ++n) layout2.push_back(FloppyTrackSectorNumber(2, n));
    for (int n = 0; n < 18; ++n) layout4.push_back(FloppyTrackSectorNumber(4, n));
    EXPECT_EQ((std::vector<int>{1, 12, 2, 13, 3, 14, 4, 15, 5, 16, 6, 17, 7, 18, 8, 19, 9, 20, 10, 21, 11}),
              layout5);
    EXPECT_EQ((std::vector<int>{1, 10, 2, 11, 3, 12, 4, 13, 5, 14, 6, 15, 7, 16, 8, 17, 9, 18}), layout2);
    EXPECT_EQ(18, layout4.back());
    EXPECT_EQ(1, layout4.front());
}

// The cylinder and sector counts come from the image size, while the media type also depends on
// the drive: the same 1474560 bytes are F3_1Pt44_512 on drive type 4 and F5_1Pt2_512 on type 2. A
// 21-sector disk is reported as F3_1Pt44_512 too, so only the sector count tells it from a 1.44 MB
// disk.
TEST_F(RawFloppyTest, GeometryFollowsTheImageSize) {
    struct Case {
        uint32_t size;
        int driveType;
        int cylinders, sectors;
        MEDIA_TYPE media;
    };
    const Case cases[] = {
        {kSize360, 2, 40, 9, F5_360_512},    {kSize720, 4, 80, 9, F3_720_512},
        {kSize1200, 2, 80, 15, F5_1Pt2_512}, {kSize1440, 4, 80, 18, F3_1Pt44_512},
        {kSize1440, 2, 80, 18, F5_1Pt2_512},  // 1.44 MB on a 1.2 MB drive
        {kSize1680, 4, 80, 21, F3_1Pt44_512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string path = Image("g.img", std::string(c.size, char(0xF6)));
        ASSERT_EQ(1, ConfigureFloppyImage(0, path.c_str(), c.driveType));
        HANDLE device = FloppyCreateFileA("\\\\.\\A:", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
        ASSERT_NE(INVALID_HANDLE_VALUE, device);
        DISK_GEOMETRY geometry = {};
        DWORD returned = 0;
        ASSERT_TRUE(FloppyDeviceIoControl(device, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry,
                                          sizeof geometry, &returned, nullptr));
        EXPECT_EQ(sizeof geometry, returned);
        EXPECT_EQ(c.cylinders, geometry.Cylinders.QuadPart);
        EXPECT_EQ(2u, geometry.TracksPerCylinder);
        EXPECT_EQ(DWORD(c.sectors), geometry.SectorsPerTrack);
        EXPECT_EQ(512u, geometry.BytesPerSector);
        EXPECT_EQ(c.media, geometry.MediaType);
        FloppyCloseHandle(device);
        // The next case rewrites the same g.img, so the drive has to let go of the image first.
        ResetFloppyImages();
    }
    // A size no floppy has is not a disk the drive knows.
    std::string odd = Image("odd.img", std::string(kSize1440 - 512, '\0'));
    ASSERT_EQ(1, ConfigureFloppyImage(0, odd.c_str(), 4));
    HANDLE device = FloppyCreateFileA("\\\\.\\A:", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    DISK_GEOMETRY geometry = {};
    DWORD returned = 0;
    EXPECT_FALSE(FloppyDeviceIoControl(device, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry,
                                       sizeof geometry, &returned, nullptr));
    EXPECT_EQ(DWORD(ERROR_UNRECOGNIZED_MEDIA), GetLastError());
    FloppyCloseHandle(device);
}

// The type is fetched from the device on first use and remembered. The counter stays at 1 for
// drive A: through a repeated call and eight format checks, so the checks must use the remembered
// type and not query again.
TEST_F(RawFloppyTest, DriveTypeIsAskedOnceAndDecidesTheFormats) {
    Insert(0, "", kFloppyDrive1440, "a.img");
    Insert(1, "", kFloppyDrive1200, "b.img");
    EXPECT_EQ(4, GetFloppyDriveType(0));
    EXPECT_EQ(4, GetFloppyDriveType(0));
    EXPECT_EQ(1, FloppyMediaTypeQueries(0));
    EXPECT_EQ(2, GetFloppyDriveType(1));

    // The rows are drives and the columns formats: the 1.44 MB drive takes formats 3 to 7, the 1.2
    // MB drive formats 0 to 2.
    const int accepted[2][kFloppyFormatCount] = {{0, 0, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 0, 0}};
    for (int drive = 0; drive < 2; ++drive) {
        for (int format = 0; format < kFloppyFormatCount; ++format) {
            SCOPED_TRACE(drive * 10 + format);
            if (!accepted[drive][format]) {
                // A refusal both shows a message naming the drive and leaves a task error. The
                // answer has to be queued before the check runs, and the error is taken afterwards
                // so that it does not reach the next round.
                Questions().ExpectText(QuestionKind::Message, drive ? "Drive B:" : "Drive A:", IDOK);
            }
            EXPECT_EQ(accepted[drive][format], CheckFloppyFormatSupported(format, drive));
            if (!accepted[drive][format]) {
                EXPECT_EQ(kErrFloppyFormatUnsupported, TakeTaskError(1));
            }
        }
    }
    EXPECT_EQ(1, FloppyMediaTypeQueries(0));
    EXPECT_EQ(1, FloppyMediaTypeQueries(1));
    // The query left no device open.
    EXPECT_EQ(1, OpenFloppyDevice(0));
}

TEST_F(RawFloppyTest, Format6OnA12DriveIsRefusedNamingTheDrive) {
    Insert(1, "", kFloppyDrive1200);
    Questions().ExpectText(QuestionKind::Message, "Drive B:", IDOK);
    EXPECT_EQ(0, CheckFloppyFormatSupported(6, 1));
    EXPECT_EQ(kErrFloppyFormatUnsupported, TakeTaskError(1));
    ASSERT_EQ(1u, Questions().Recorded().size());
    // The whole message is compared: text 820, the drive name, then text 95.
    EXPECT_EQ(GetText(820).CStr() + std::string("Drive B:") + GetText(95).CStr(), Questions().Recorded()[0].text);
}

TEST_F(RawFloppyTest, ADriveWithoutDeviceHasTypeZeroAndIsAskedAgain) {
    // B: is no image drive and (in the test prefix) no drive at all.
    EXPECT_EQ(0, GetFloppyDriveType(1));
    Insert(1, "", kFloppyDrive720);
    EXPECT_EQ(3, GetFloppyDriveType(1));
}

TEST_F(RawFloppyTest, VerifyFindsABadSectorAndReportsOnlyItsShortRun) {
    std::string path = Insert(0, std::string(kSize1440, char(0xF6)), kFloppyDrive1440);
    // Cylinder 3, head 1, sector 5.
    AddFloppyBadSector(0, (3 * 2 + 1) * 18 + 4);
    ASSERT_EQ(1, OpenFloppyDevice(0));
    std::vector<uint8_t> buffer(18 * 512);
    // With 0 as the fourth argument the call succeeds even on the track with the bad sector. A
    // result of 1 therefore means a verified track only when that argument is 1.
    EXPECT_EQ(1, VerifyFloppyTrack(3, 1, 18, 0, 4, 0, buffer.data()));
    EXPECT_EQ(1, VerifyFloppyTrack(2, 1, 18, 1, 4, 0, buffer.data()));

    // The first answer makes the failing run be tried again, the second gives up. The bad sector
    // fails both times, so two questions are recorded for one verify.
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDRETRY);
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    EXPECT_EQ(0, VerifyFloppyTrack(3, 1, 18, 1, 4, 0, buffer.data()));
    EXPECT_EQ(kErrFloppyVerifyFailed, TakeTaskError(1));
    ASSERT_EQ(2u, Questions().Recorded().size());
    const std::string& text = Questions().Recorded()[0].text;
    EXPECT_NE(std::string::npos, text.find("Drive A:")) << text;
    EXPECT_NE(std::string::npos, text.find(FileOperationText(kFsOpVerify))) << text;
    // The 18 sectors were tried as 9, then 4 and 5: sectors 1-4 were read.
    EXPECT_EQ(std::vector<uint8_t>(4 * 512, 0xF6), std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4 * 512));

    // A good track after the bad one verifies.
    ClearFloppyBadSectors(0);
    EXPECT_EQ(1, VerifyFloppyTrack(3, 1, 18, 1, 4, 0, buffer.data()));
    EXPECT_EQ(0, TakeTaskError(1));
}

TEST_F(RawFloppyTest, FailedWriteIsSplitInHalvesAndOnlyRunsOfEightOrLessAreReported) {
    // The old and new contents differ (0xF6 against 0x5A), so the image shows afterwards exactly
    // which sectors were written before the failure.
    std::string path = Insert(0, std::string(kSize1440, char(0xF6)), kFloppyDrive1440);
    // Sector 15 of cylinder 0, head 0 is bad.
    AddFloppyBadSector(0, 14);
    ASSERT_EQ(1, OpenFloppyDevice(0));
    ASSERT_EQ(1, LockFloppyVolume(0, kFloppyLockFull));
    std::vector<uint8_t> data(18 * 512, 0x5A);
    // Three attempts fail, with 18, 9 and 5 sectors, but only one answer is queued: the runs of 18
    // and 9 are longer than 8, so they are split without asking.
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    EXPECT_EQ(0, WriteFloppySectors(0, 1, 18, 0, 4, 0, data.data(), 1));
    EXPECT_EQ(kErrFloppyWriteFailed, TakeTaskError(1));
    EXPECT_NE(std::string::npos, Questions().Recorded().at(0).text.find(FileOperationText(kFsOpWrite)));
    UnlockFloppyVolume(0, kFloppyLockFull);
    CloseFloppyDevice(0);
    ResetFloppyImages();
    // 18 failed; 1-9 were written; 10-18 failed; 10-13 were written; 14-18
    // failed and were reported.
    std::string image = ReadWhole(path);
    EXPECT_EQ(std::string(13 * 512, char(0x5A)), image.substr(0, 13 * 512));
    EXPECT_EQ(std::string(5 * 512, char(0xF6)), image.substr(13 * 512, 5 * 512));
}

// The report argument decides only whether a question is asked. A silent failure still returns 0
// and leaves its task error, so silent callers must look at one of the two.
TEST_F(RawFloppyTest, SilentWritesAndReadsOnlyLeaveTheirErrors) {
    Insert(0, std::string(kSize720, char(0xF6)), kFloppyDrive720);
    AddFloppyBadSector(0, 3);
    ASSERT_EQ(1, OpenFloppyDevice(0));
    std::vector<uint8_t> buffer(9 * 512);
    EXPECT_EQ(0, WriteFloppySectors(0, 1, 9, 0, 3, 0, buffer.data(), 0));
    EXPECT_EQ(kErrFloppyWriteFailed, TakeTaskError(1));
    EXPECT_EQ(0, ReadFloppySectors(0, 1, 9, 0, 3, 0, buffer.data(), kFloppyReadSilent));
    EXPECT_EQ(kErrFloppyReadFailed, TakeTaskError(1));
    EXPECT_TRUE(Questions().Recorded().empty());
    // Reading for a verify is reported as verifying.
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    // Only the operation named in the question changes to verifying; the task error remains the
    // read error, so it cannot be used to tell the two modes apart.
    EXPECT_EQ(0, ReadFloppySectors(0, 1, 9, 0, 3, 0, buffer.data(), kFloppyReadVerify));
    EXPECT_EQ(kErrFloppyReadFailed, TakeTaskError(1));
    EXPECT_NE(std::string::npos, Questions().Recorded().at(0).text.find(FileOperationText(kFsOpVerify)));
}

TEST_F(RawFloppyTest, WriteProtectedDiskRefusesWritesAndFormatting) {
    // Numbered sectors differ from both the fill byte and the 0x11 data, so the comparison at the
    // end would reveal any sector that a refused write or format had touched.
    std::string original = NumberedImage(kSize1440);
    std::string path = Insert(0, original, kFloppyDrive1440);
    SetFloppyWriteProtected(0, 1);
    ASSERT_EQ(1, OpenFloppyDevice(0));
    std::vector<uint8_t> data(2 * 512, 0x11);
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    EXPECT_EQ(0, WriteFloppySectors(0, 1, 2, 0, 4, 0, data.data(), 1));
    EXPECT_EQ(kErrFloppyWriteFailed, TakeTaskError(1));
    // The question carries the system's own text for the write-protect error, so the cause has to
    // survive from the device call up to the report.
    Text expected(Str(SystemErrorText(ERROR_WRITE_PROTECT)));
    EXPECT_NE(std::string::npos, Questions().Recorded().at(0).text.find(Str(expected))) << Str(expected);

    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    EXPECT_EQ(0, FormatFloppyTrack(0, 0, 4, 0));
    EXPECT_EQ(kErrFloppyFormatFailed, TakeTaskError(1));
    EXPECT_NE(std::string::npos, Questions().Recorded().at(1).text.find(FileOperationText(kFsOpFormat)));

    // Reading still works.
    std::vector<uint8_t> buffer(512);
    EXPECT_EQ(1, ReadFloppySectors(0, 2, 1, 0, 4, 0, buffer.data(), kFloppyReadReport));
    EXPECT_EQ(1u, SectorNumberAt(buffer, 0));
    CloseFloppyDevice(0);
    ResetFloppyImages();
    EXPECT_EQ(original, ReadWhole(path));
}

TEST_F(RawFloppyTest, NoDiskGivesTheNotReadyError) {
    Insert(0, std::string(kSize1440, char(0xF6)), kFloppyDrive1440);
    SetFloppyDiskPresent(0, 0);
    // Opening succeeds with no disk in the drive; the missing disk shows up only on the first
    // read. Format -1 stands for a disk whose format is not known.
    ASSERT_EQ(1, OpenFloppyDevice(0));
    std::vector<uint8_t> buffer(512);
    Questions().Expect(QuestionKind::Retry, kTextFsErrorAt, IDCANCEL);
    EXPECT_EQ(0, ReadFloppySectors(0, 1, 1, 0, -1, 0, buffer.data(), kFloppyReadReport));
    EXPECT_EQ(kErrFloppyReadFailed, TakeTaskError(1));
    const std::string& text = Questions().Recorded().at(0).text;
    EXPECT_NE(std::string::npos, text.find(FileOperationText(kFsOpRead))) << text;
    EXPECT_NE(std::string::npos, text.find(Str(Text(Str(SystemErrorText(ERROR_NOT_READY)))))) << text;

    // At the device: every access answers "not ready"; the drive type does not need a disk.
    HANDLE device = FloppyCreateFileA("\\\\.\\A:", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    DWORD done = 0;
    EXPECT_FALSE(FloppyReadFile(device, buffer.data(), 512, &done, nullptr));
    EXPECT_EQ(DWORD(ERROR_NOT_READY), GetLastError());
    DWORD returned = 0;
    EXPECT_FALSE(FloppyDeviceIoControl(device, IOCTL_STORAGE_CHECK_VERIFY, nullptr, 0, nullptr, 0, &returned,
                                       nullptr));
    EXPECT_EQ(DWORD(ERROR_NOT_READY), GetLastError());
    FloppyCloseHandle(device);
    EXPECT_EQ(4, GetFloppyDriveType(0));
}

// A change of disk is reported once: the first CHECK_VERIFY fails with ERROR_MEDIA_CHANGED and the
// next one succeeds. After that, geometry and data come from the new image, even for a device
// opened before the swap.
TEST_F(RawFloppyTest, SwappedDiskIsSeen) {
    Insert(0, NumberedImage(kSize1440), kFloppyDrive1440, "first.img");
    std::string second = Image("second.img", std::string(kSize720, 'B'));
    ASSERT_EQ(1, OpenFloppyDevice(0));
    std::vector<uint8_t> buffer(512);
    ASSERT_EQ(1, ReadFloppySectors(0, 1, 1, 0, -1, 0, buffer.data(), kFloppyReadSilent));
    // Sector 0 of a numbered image begins with 0, while the second image is all 'B', so one byte
    // is enough to tell which disk was read.
    EXPECT_EQ(0, buffer[0]);

    ASSERT_EQ(1, ChangeFloppyImage(0, second.c_str()));
    HANDLE device = FloppyCreateFileA("\\\\.\\A:", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    DWORD returned = 0;
    EXPECT_FALSE(FloppyDeviceIoControl(device, IOCTL_STORAGE_CHECK_VERIFY, nullptr, 0, nullptr, 0, &returned,
                                       nullptr));
    EXPECT_EQ(DWORD(ERROR_MEDIA_CHANGED), GetLastError());
    EXPECT_TRUE(FloppyDeviceIoControl(device, IOCTL_STORAGE_CHECK_VERIFY, nullptr, 0, nullptr, 0, &returned,
                                      nullptr));
    DISK_GEOMETRY geometry = {};
    ASSERT_TRUE(FloppyDeviceIoControl(device, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry,
                                      sizeof geometry, &returned, nullptr));
    // Nine sectors per track belong to the 720 KB image; the first disk would have given 18.
    EXPECT_EQ(9u, geometry.SectorsPerTrack);
    FloppyCloseHandle(device);

    // The device opened before the change reads the new disk.
    ASSERT_EQ(1, ReadFloppySectors(0, 1, 1, 0, -1, 0, buffer.data(), kFloppyReadSilent));
    EXPECT_EQ('B', buffer[0]);
    // Taking the disk out makes the drive not ready.
    ASSERT_EQ(1, ChangeFloppyImage(0, nullptr));
    EXPECT_EQ(0, ReadFloppySectors(0, 1, 1, 0, -1, 0, buffer.data(), kFloppyReadSilent));
    EXPECT_EQ(kErrFloppyReadFailed, TakeTaskError(1));
}

// The disk sector is (cylinder * 2 + head) * sectors per track + sector - 1, with sectors counted
// from 1 and cylinders and heads from 0. A run simply continues from there, crossing to the next
// head or cylinder as needed.
TEST_F(RawFloppyTest, SectorsAreAddressedAcrossTrackBoundaries) {
    std::string path = Insert(0, NumberedImage(kSize1440), kFloppyDrive1440);
    ASSERT_EQ(1, OpenFloppyDevice(0));
    std::vector<uint8_t> buffer(4 * 512);
    // Sectors 17 and 18 of head 0, then sectors 1 and 2 of head 1.
    ASSERT_EQ(1, ReadFloppySectors(0, 17, 4, 0, 4, 0, buffer.data(), kFloppyReadReport));
    // Sector 17 of head 0 is number 16, and the fourth sector read is number 19, the second one of
    // head 1.
    EXPECT_EQ(16u, SectorNumberAt(buffer, 0));
    EXPECT_EQ(19u, SectorNumberAt(buffer, 3));
    // The last sector of head 1 runs on to cylinder 1, head 0.
    ASSERT_EQ(1, ReadFloppySectors(0, 18, 2, 1, 4, 0, buffer.data(), kFloppyReadReport));
    // (0 * 2 + 1) * 18 + 17 = 35 is the last sector of cylinder 0; 36 is the first of cylinder 1.
    EXPECT_EQ(35u, SectorNumberAt(buffer, 0));
    EXPECT_EQ(36u, SectorNumberAt(buffer, 1));
    // An unknown disk (format -1) addresses only the first sectors.
    ASSERT_EQ(1, ReadFloppySectors(5, 2, 1, 1, -1, 0, buffer.data(), kFloppyReadSilent));
    EXPECT_EQ(1u, SectorNumberAt(buffer, 0));

    // Writing the last two sectors of the disk, and one past its end.
    std::vector<uint8_t> data(3 * 512, 0xA5);
    // The first sector is (79 * 2 + 1) * 18 + 16 = 2878, so two sectors end exactly at 2879. The
    // next call asks for a third, number 2880, which does not exist, and fails as a whole.
    ASSERT_EQ(1, WriteFloppySectors(79, 17, 2, 1, 4, 0, data.data(), 1));
    EXPECT_EQ(0, WriteFloppySectors(79, 17, 3, 1, 4, 0, data.data(), 0));
    EXPECT_EQ(kErrFloppyWriteFailed, TakeTaskError(1));
    // Writing across a track boundary.
    ASSERT_EQ(1, WriteFloppySectors(40, 18, 2, 0, 4, 0, data.data(), 1));
    CloseFloppyDevice(0);
    ResetFloppyImages();
    std::string image = ReadWhole(path);
    ASSERT_EQ(kSize1440, image.size());
    EXPECT_EQ(std::string(2 * 512, char(0xA5)), image.substr(kSize1440 - 2 * 512));
    // Sector 2877 lies just before the written pair and must still carry its own number.
    EXPECT_EQ(char(2877 & 0xFF), image[2877 * 512]);
    // Sector 18 of cylinder 40, head 0 is number 1457. The write covers 1457 and 1458, so 1459 is
    // the first sector that must be unchanged.
    uint32_t boundary = (40 * 2 + 0) * 18 + 17;
    EXPECT_EQ(std::string(2 * 512, char(0xA5)), image.substr(boundary * 512, 2 * 512));
    EXPECT_EQ(char((boundary + 2) & 0xFF), image[(boundary + 2) * 512]);
}

TEST_F(RawFloppyTest, ReservationHooksOpenAndLockTheRawDevice) {
    InstallRawFloppyHooks();
    Insert(0, std::string(kSize1440, char(0xF6)), kFloppyDrive1440);
    // Success is a null pointer; otherwise the result is a message. The message is used in the
    // next line only when the assertion fails, so it is not dereferenced while null.
    RcString* message = ReserveFloppyDrive(0, nullptr, kFloppyReservedFormat);
    ASSERT_EQ(nullptr, message) << message->CStr();
    // Another opener cannot take the volume lock while the drive is reserved.
    HANDLE other = FloppyCreateFileA("\\\\.\\A:", GENERIC_READ | GENERIC_WRITE, 3, OPEN_EXISTING, 0);
    DWORD returned = 0;
    EXPECT_FALSE(FloppyDeviceIoControl(other, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
    ReleaseFloppyDrive(0, nullptr);
    EXPECT_TRUE(FloppyDeviceIoControl(other, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
    FloppyCloseHandle(other);
    EXPECT_EQ(kFloppyNotReserved, GetFloppyReservation(0));
}

TEST_F(RawFloppyTest, ReservingADriveWithoutDeviceFails) {
    InstallRawFloppyHooks();
    RcString* message = ReserveFloppyDrive(1, nullptr, kFloppyReservedCopy);
    ASSERT_NE(nullptr, message);
    EXPECT_NE(std::string::npos, Str(*message).find("B:"));
    // The failure message belongs to the caller and has to be deleted. The failed attempt must
    // also leave the drive unreserved.
    DeleteString(message);
    EXPECT_EQ(kFloppyNotReserved, GetFloppyReservation(1));
}

// The VWIN32 calls of the Windows 95 branch, answered by the image drive.
class Vwin32Test : public RawFloppyTest {};

TEST_F(Vwin32Test, BiosCallsGiveTheDriveType) {
    Insert(0, "", kFloppyDrive1200);
    Vwin32Registers registers = {};
    // The BIOS function number goes in the second byte of eax, and the first call answers in that
    // same byte. The second call returns the drive type in the low byte of ebx, where 2 is the 1.2
    // MB drive.
    registers.eax = 0x1500;
    registers.edx = 0;
    ASSERT_EQ(1, CallVwin32(kVwin32BiosDisk, &registers));
    EXPECT_EQ(2u, (registers.eax >> 8) & 0xFF);
    registers = {};
    registers.eax = 0x0800;
    ASSERT_EQ(1, CallVwin32(kVwin32BiosDisk, &registers));
    EXPECT_EQ(2u, registers.ebx & 0xFF);
}

TEST_F(Vwin32Test, DeviceParametersThenFormatAndVerifyTrack) {
    std::string path = Insert(0, "", kFloppyDrive1440);
    // Device parameters of format 3 (720 KB), then format cylinder 2, head 1.
    uint8_t params[40 + 9 * 4];
    memcpy(params, &FloppyFormatTable[3], 40);
    // These device calls count drives from 1, so drive A: is passed as 0 + 1. Setting the
    // parameters comes first because they tell the following track calls to use 9 sectors per
    // track on a 1.44 MB drive.
    Vwin32Registers registers = {0 + 1, FloppyAddressRegister(params), 0x0840, 0x440D, 0, 0, 0};
    ASSERT_EQ(1, CallVwin32(kVwin32DosIoctl, &registers));
    uint8_t track[7] = {0, 1, 0, 2, 0, 1, 0};
    // The registers are filled in again before each call, because a call hands its results back in
    // the same structure.
    registers = {1, FloppyAddressRegister(track), 0x0842, 0x440D, 0, 0, 0};
    ASSERT_EQ(1, CallVwin32(kVwin32DosIoctl, &registers));
    registers = {1, FloppyAddressRegister(track), 0x0862, 0x440D, 0, 0, 0};
    ASSERT_EQ(1, CallVwin32(kVwin32DosIoctl, &registers));
    // Number (2 * 2 + 1) * 9 + 3 = 48 is the fourth sector of the track that has just verified, so
    // the same request must now fail.
    AddFloppyBadSector(0, (2 * 2 + 1) * 9 + 3);
    registers = {1, FloppyAddressRegister(track), 0x0862, 0x440D, 0, 0, 0};
    EXPECT_EQ(0, CallVwin32(kVwin32DosIoctl, &registers));
    EXPECT_EQ(23u, registers.eax & 0xFFFF);
    Text errorText(Str(GetDosErrorText(registers)));
    EXPECT_EQ(std::string(FileErrorText(23)) + GetText(71).CStr(), Str(errorText));
    // An absolute read of the bad sector leaves the BIOS-level code (CRC: 4).
    std::vector<uint8_t> buffer(512);
    // The same bad sector, 48, is now addressed directly, with a count of 1. Here the drive counts
    // from 0, so the zero in the fourth field is A:.
    registers = {FloppyAddressRegister(buffer.data()), (2 * 2 + 1) * 9 + 3, 1, 0, 0, 0, 0};
    EXPECT_EQ(0, CallVwin32(kVwin32AbsoluteRead, &registers));
    EXPECT_EQ(4u, registers.eax & 0xFF);
    CloseFloppyDevice(0);
    ResetFloppyImages();
    std::string image = ReadWhole(path);
    // The file has 720 KB although the drive is a 1.44 MB one: the parameters set at the start
    // decide the size, not the drive type.
    ASSERT_EQ(kSize720, image.size());
    EXPECT_EQ(std::string(9 * 512, char(0xF6)), image.substr((2 * 2 + 1) * 9 * 512, 9 * 512));
}

TEST_F(Vwin32Test, SupportLibraryFormatsInterleavedTracksAndReportsItsStatus) {
    std::string path = Insert(0, "", kFloppyDrive1440);
    uint8_t block[kFormatBlockSize] = {};
    block[0] = 21;
    block[1] = 5;
    block[3] = 79;  // cylinder
    block[4] = 0;   // drive
    block[5] = 1;   // head
    for (int i = 0; i < 21; ++i) {
        // Each sector has a four-byte entry starting at offset 6, so 21 entries end at 6 + 84 =
        // 90, exactly where the diskette parameter table is copied below. A different number of
        // entries would not line up with it.
        uint8_t* address = block + 6 + 4 * i;
        address[0] = 79;
        address[1] = 1;
        address[2] = uint8_t(FloppyTrackSectorNumber(5, i));
        address[3] = 2;
    }
    memcpy(block + 90, kDisketteParameterTables[5], 11);
    EXPECT_EQ(0, Format(block));
    SetFloppyWriteProtected(0, 1);
    EXPECT_EQ(128, Format(block));
    // The disk is still write-protected here, so a result of 256 instead of 128 shows that a
    // missing disk takes precedence over the protection.
    SetFloppyDiskPresent(0, 0);
    EXPECT_EQ(256, Format(block));
    CloseFloppyDevice(0);
    ResetFloppyImages();
    std::string image = ReadWhole(path);
    // Only cylinder 79, head 1 was formatted, but as the last track of the disk it makes the empty
    // file grow to the full 1720320 bytes.
    ASSERT_EQ(kSize1680, image.size());
    EXPECT_EQ(std::string(21 * 512, char(0xF6)), image.substr(kSize1680 - 21 * 512));

    Insert(1, "", kFloppyDrive1200, "b.img");
    // Only the drive number changes. The 1.2 MB drive cannot take the 21-sector track and answers
    // with status 3, whose text is number 817.
    block[4] = 1;
    EXPECT_EQ(3, Format(block));
    Text text(Str(GetFormatErrorText(3)));
    EXPECT_EQ(GetText(817).CStr(), Str(text));
}

TEST_F(Vwin32Test, FormatStatusAndDosErrorTexts) {
    const int statuses[] = {2, 4, 16, 64, 3, 128, 256, 0, 1, 8};
    // A 0 marks a status without a text: the lookup must return an empty string both for success
    // and for the statuses it does not know.
    const int texts[] = {816, 816, 816, 816, 817, 818, 819, 0, 0, 0};
    for (size_t i = 0; i < std::size(statuses); ++i) {
        RcString text = GetFormatErrorText(statuses[i]);
        EXPECT_EQ(texts[i] ? GetText(texts[i]).CStr() : "", Str(text)) << statuses[i];
        text.Release();
    }
    Vwin32Registers registers = {};
    // The error code is the low word of eax, here 96; the upper word holds unrelated bits. This
    // code has no text, so callers must be ready for an empty string.
    registers.eax = 0x12340000u | 96;
    RcString none = GetDosErrorText(registers);
    EXPECT_EQ("", Str(none));
    none.Release();
}

}  // namespace
