/*
 * Joins the path menu's text composers to the program's drive list and text table. Each of the two
 * public functions takes a fresh DriveNames, hands its borrowed pointers to a composer and lets
 * ComposeToString size and fill the result. Both read the drive list anew, so an entry number is
 * resolved against the drives present at that call.
 */
#include "windows/menubar/path_menu.h"

#include "foundation/containers/container_cleanup.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/drives/drive_texts.h"
#include "windows/menubar/path_menu_text.h"
#include "windows/menubar/settings_set_menu.h"

namespace {

// A disk image's extension ends in this letter.
constexpr char kDiskImageLastLetter = 'L';

int32_t DriveIconOfLetter(void*, char letter) {
    // The letter becomes an index from 0, so 'C' asks for drive 2; anything outside 'A' to 'Z'
    // gets kNoDriveIconId.
    return letter >= 'A' && letter <= 'Z' ? GetDriveIconId(letter - 'A') : kNoDriveIconId;
}

// The program's present drives as display texts, for the windows-free
// composer; owns the vector it reads them from.
class DriveNames {
public:
    DriveNames() : vector_(GetDriveDisplayNames()) {
        const int32_t count = vector_ ? vector_->Count() : 0;
        names_ = new const char*[count > 0 ? count : 1];
        // These pointers lead into the strings of vector_, which must therefore live as long as
        // names_ is read.
        for (int32_t i = 0; i < count; ++i) names_[i] = static_cast<RcString*>(vector_->GetAt(i))->CStr();
        drives_ = PathMenuDrives{names_, count};
    }
    ~DriveNames() {
        delete[] names_;
        if (vector_) {
            ClearStringVector(vector_);
            delete vector_;
        }
    }
    // A copy would delete the same array and vector a second time.
    DriveNames(const DriveNames&) = delete;
    DriveNames& operator=(const DriveNames&) = delete;
    const PathMenuDrives& Get() const { return drives_; }

private:
    SortedVector* vector_;
    const char** names_;
    PathMenuDrives drives_;
};

// Runs a composer once to learn the length and once into a buffer of it.
template <typename Compose>
RcString ComposeToString(Compose compose) {
    // The first pass has no room and only yields the length; the extra character below is for the
    // terminating zero.
    const int32_t length = compose(nullptr, 0);
    char* buffer = new char[length + 1];
    compose(buffer, length + 1);
    RcString text;
    text.InitBuffer(buffer, length);
    delete[] buffer;
    return text;
}

}  // namespace

RcString BuildPathMenuText(const RcString& path) {
    const PathMenuTexts texts = {GetText(kTextMenuLineEnd).CStr(), GetText(kTextMenuSeparatorFlag).CStr(),
                                 GetText(kTextAcceleratorMark).CStr()};
    const PathMenuIcons icons = {DriveIconOfLetter, nullptr, kDiskImageLastLetter};
    DriveNames drives;
    return ComposeToString([&](char* buffer, int32_t room) {
        return ComposePathMenuText(path.CStr(), texts, icons, drives.Get(), buffer, room);
    });
}

RcString PathForPathMenuEntry(const RcString& path, int32_t entry) {
    DriveNames drives;
    return ComposeToString([&](char* buffer, int32_t room) {
        return ComposePathMenuEntryPath(path.CStr(), entry, drives.Get(), buffer, room);
    });
}
