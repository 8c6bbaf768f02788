/*
 * Tests the icons linked into the running program, by their pixels and by their resource
 * directories. The pixel tests go through ResourcePixels, which loads an icon at an exact side,
 * renders it and returns an empty vector when either step fails; PixelAt then reads single colours
 * from that buffer. The sharing test renders nothing until its end: CollectGroupImages fills a map
 * from group id to image ids, and the test looks for an image id claimed twice.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/icons/icon_cache_records.h"
#include "app/icons/icon_pixels.h"
#include "app/icons/icon_store.h"

namespace {

// Both ends belong to the range, as the loop over it runs while id <= last.
struct IconRange {
    int32_t first, last;
};
const IconRange kResourceRanges[] = {
    {kFirstResourceIconId, kLastResourceIconId},
    {kFirstDriveLetterIconId, kLastDriveLetterIconId},
    {kFirstDesktopIconId, kLastDesktopIconId},
    {kFirstFurtherIconId, kLastFurtherIconId},
};
const int32_t kSizes[] = {32, 16};

std::vector<uint8_t> ResourcePixels(int32_t id, int32_t side) {
    std::vector<uint8_t> pixels;
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, side, side, 0));
    if (!icon) return pixels;
    pixels.resize(IconPixelBytes(side, side));
    // A failed render empties the buffer, so callers have one sign of failure and never compare
    // zeroed pixels as a picture.
    if (!RenderIconPixels(icon, side, side, pixels.data())) pixels.clear();
    // Loaded without LR_SHARED, the icon belongs to this function and must be destroyed here.
    DestroyIcon(icon);
    return pixels;
}

// Blue, green, red of a pixel counted from the top left.
COLORREF PixelAt(const std::vector<uint8_t>& pixels, int32_t side, int32_t x, int32_t y) {
    // Rows are stored bottom first, three bytes to a pixel. At side 16, pixel (2, 4) lies in
    // stored row 11, at byte (11 * 16 + 2) * 3 = 534. Rows of 48 or 96 bytes are multiples of
    // four, so no padding enters the sum.
    const uint8_t* at = pixels.data() + (size_t(side - 1 - y) * side + x) * 3;
    return RGB(at[2], at[1], at[0]);
}

TEST(AppIcons, EveryResourceIdLoadsAtBothSizes) {
    for (const IconRange& range : kResourceRanges)
        for (int32_t id = range.first; id <= range.last; ++id)
            for (int32_t side : kSizes) EXPECT_FALSE(ResourcePixels(id, side).empty()) << id << " at " << side;
}

TEST(AppIcons, TheCurrentDesktopIsToldFromAnotherBySampledPixels) {
    for (int32_t desktop = 0; desktop < 4; ++desktop) {
        for (int32_t side : kSizes) {
            const std::vector<uint8_t> current = ResourcePixels(kFirstDesktopIconId + desktop, side);
            const std::vector<uint8_t> other = ResourcePixels(kOtherDesktopIconId + desktop, side);
            // Must stop the test here, since PixelAt would index into an empty vector.
            ASSERT_FALSE(current.empty());
            ASSERT_FALSE(other.empty());
            // A corner of the screen, away from the digit.
            const int32_t x = side / 8, y = side / 4;
            // The sample point scales with the side: (4, 8) at 32 and (2, 4) at 16.
            EXPECT_EQ(RGB(0, 0, 255), PixelAt(current, side, x, y)) << desktop << " at " << side;
            EXPECT_EQ(RGB(192, 192, 192), PixelAt(other, side, x, y)) << desktop << " at " << side;
        }
    }
}

// The image ids each icon group of this program names: a group directory is
// a 6-byte header (its image count at offset 4) and a 14-byte entry per
// image whose last two bytes are the image's id.
constexpr size_t kGroupHeaderBytes = 6, kGroupEntryBytes = 14, kEntryImageIdAt = 12;

BOOL CALLBACK CollectGroupImages(HMODULE module, LPCSTR, LPSTR name, LONG_PTR param) {
    auto& groups = *reinterpret_cast<std::map<uintptr_t, std::vector<uint16_t>>*>(param);
    HRSRC found = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
    const auto* bytes = found ? static_cast<const uint8_t*>(LockResource(LoadResource(module, found))) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    // Made before the size check, so an unreadable group stays in the map with no images and the
    // test reports it.
    std::vector<uint16_t>& images = groups[reinterpret_cast<uintptr_t>(name)];
    if (!bytes || size < kGroupHeaderBytes) return TRUE;
    const size_t count = bytes[4] | bytes[5] << 8;
    // An entry is read only if it lies wholly inside the resource: 34 bytes hold two entries (6 +
    // 2 * 14), even if the header counts three.
    for (size_t i = 0; i < count && kGroupHeaderBytes + (i + 1) * kGroupEntryBytes <= size; ++i) {
        const uint8_t* entry = bytes + kGroupHeaderBytes + i * kGroupEntryBytes;
        images.push_back(static_cast<uint16_t>(entry[kEntryImageIdAt] | entry[kEntryImageIdAt + 1] << 8));
    }
    return TRUE;
}

// The program icon and the drawn icons are linked from one resource file:
// every group keeps images of its own, so no icon shows another's picture.
TEST(AppIcons, NoTwoIconsShareAnImage) {
    std::map<uintptr_t, std::vector<uint16_t>> groups;
    HMODULE module = GetModuleHandleA(nullptr);
    EnumResourceNamesA(module, reinterpret_cast<LPCSTR>(RT_GROUP_ICON), CollectGroupImages,
                       reinterpret_cast<LONG_PTR>(&groups));
    ASSERT_TRUE(groups.count(9001)) << "the program icon";
    ASSERT_TRUE(groups.count(9002));
    std::map<uint16_t, uintptr_t> owner;
    for (const auto& group : groups) {
        EXPECT_FALSE(group.second.empty()) << group.first;
        for (uint16_t image : group.second) {
            // emplace keeps the first owner, so taken.second is false for a repeated image and
            // taken.first still names the group that had it.
            const auto taken = owner.emplace(image, group.first);
            EXPECT_TRUE(taken.second) << "image " << image << " of icon " << group.first << " belongs to icon "
                                      << taken.first->second;
            EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(image), reinterpret_cast<LPCSTR>(RT_ICON)), nullptr)
                << "image " << image << " of icon " << group.first;
        }
    }
    // Two failed loads would compare equal and fail here too.
    EXPECT_NE(ResourcePixels(9001, 32), ResourcePixels(9002, 32));
}

TEST(AppIcons, PicturesOfOneKindDifferFromEachOther) {
    const int32_t pairs[][2] = {{9101, 9102}, {9103, 9126}, {9150, 9151}, {9154, 9157}, {9037, 9038}, {9051, 9073}};
    for (const auto& pair : pairs)
        EXPECT_NE(ResourcePixels(pair[0], 32), ResourcePixels(pair[1], 32)) << pair[0] << " and " << pair[1];
}

}  // namespace
