// The instance numbers of file windows on one path and the titles they
// give: windows opening, closing and moving, followed step by step. The
// titles are kept the way a window list keeps them, rebuilt only for the
// acting window and the windows reported as renumbered, so a renumbering
// that goes unreported shows as a stale title.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "windows/titles/instance_numbers.h"
#include "windows/titles/window_titles.h"

namespace {

const TitleTexts kTexts = {"[", "] ", " <", ">"};

// Paths compare as the file system's names do here: without regard to case.
bool SamePath(const void* a, const void* b) {
    return strcasecmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

std::string Title(const InstanceRecord& record) {
    char buffer[64];
    ComposeFileWindowTitle(static_cast<const char*>(record.path), record.instance, TitleKind::kDirectory, "", kTexts,
                           buffer, int32_t(sizeof buffer));
    return buffer;
}

// The open windows in opening order, with the titles they show.
class WindowList {
public:
    void Open(int32_t id, const char* path) {
        records_.push_back({id, path, -1});
        const int32_t index = int32_t(records_.size()) - 1;
        Renumbered renumbered[kMaxRenumberedByMove];
        Retitle(id, renumbered, ArriveOnPath(records_.data(), index + 1, index, SamePath, renumbered));
    }
    void Close(int32_t id) {
        const int32_t index = IndexOf(id);
        Renumbered renumbered[kMaxRenumberedByMove];
        const int32_t changed = LeavePath(records_.data(), int32_t(records_.size()), index, SamePath, renumbered);
        records_.erase(records_.begin() + index);
        titles_.erase(id);
        Retitle(id, renumbered, changed);
    }
    void Move(int32_t id, const char* path) {
        Renumbered renumbered[kMaxRenumberedByMove];
        const int32_t changed =
            MoveToPath(records_.data(), int32_t(records_.size()), IndexOf(id), path, SamePath, renumbered);
        Retitle(id, renumbered, changed);
    }
    // "id=title" of every window in opening order, joined by "|".
    std::string Shown() const {
        std::string shown;
        for (const InstanceRecord& record : records_) {
            if (!shown.empty()) shown += '|';
            shown += std::to_string(record.windowId) + "=" + titles_.at(record.windowId);
        }
        return shown;
    }

private:
    int32_t IndexOf(int32_t id) const {
        for (size_t i = 0; i < records_.size(); ++i)
            if (records_[i].windowId == id) return int32_t(i);
        ADD_FAILURE() << "no window " << id;
        return 0;
    }
    void Retitle(int32_t actor, const Renumbered* renumbered, int32_t changed) {
        EXPECT_GE(changed, 0);
        EXPECT_LE(changed, kMaxRenumberedByMove);
        for (int32_t i = 0; i < changed; ++i) {
            EXPECT_NE(actor, renumbered[i].windowId) << "the acting window retitles itself";
            const InstanceRecord& record = records_[size_t(IndexOf(renumbered[i].windowId))];
            EXPECT_EQ(record.instance, renumbered[i].instance);
            titles_[record.windowId] = Title(record);
        }
        for (const InstanceRecord& record : records_)
            if (record.windowId == actor) titles_[actor] = Title(record);
    }

    std::vector<InstanceRecord> records_;
    std::map<int32_t, std::string> titles_;
};

struct Step {
    char action;  // 'o' open, 'c' close, 'm' move
    int32_t id;
    const char* path;
    const char* shown;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

const Scenario kScenarios[] = {
    {"two windows, the second closes",
     {{'o', 1, "T:", "1=T:"},
      {'o', 2, "T:", "1=[1] T:|2=[2] T:"},
      {'c', 2, "", "1=T:"}}},
    {"two windows, the first closes",
     {{'o', 1, "T:", "1=T:"},
      {'o', 2, "T:", "1=[1] T:|2=[2] T:"},
      {'c', 1, "", "2=T:"}}},
    {"three windows, the first closes",
     {{'o', 1, "T:", "1=T:"},
      {'o', 2, "T:", "1=[1] T:|2=[2] T:"},
      {'o', 3, "T:", "1=[1] T:|2=[2] T:|3=[3] T:"},
      {'c', 1, "", "2=[2] T:|3=[1] T:"},
      {'o', 4, "T:", "2=[2] T:|3=[1] T:|4=[3] T:"},
      {'c', 2, "", "3=[1] T:|4=[2] T:"},
      {'c', 3, "", "4=T:"},
      {'c', 4, "", ""}}},
    {"three windows, the last and the middle close",
     {{'o', 1, "T:", "1=T:"},
      {'o', 2, "T:", "1=[1] T:|2=[2] T:"},
      {'o', 3, "T:", "1=[1] T:|2=[2] T:|3=[3] T:"},
      {'c', 3, "", "1=[1] T:|2=[2] T:"},
      {'o', 5, "T:", "1=[1] T:|2=[2] T:|5=[3] T:"},
      {'c', 2, "", "1=[1] T:|5=[2] T:"}}},
    {"paths apart and paths differing in case",
     {{'o', 1, "T:", "1=T:"},
      {'o', 2, "U:", "1=T:|2=U:"},
      {'o', 3, "t:", "1=[1] T:|2=U:|3=[2] t:"},
      {'c', 2, "", "1=[1] T:|3=[2] t:"}}},
    {"moves between paths",
     {{'o', 1, "T:", "1=T:"},
      {'o', 2, "T:", "1=[1] T:|2=[2] T:"},
      {'o', 3, "U:", "1=[1] T:|2=[2] T:|3=U:"},
      // Leaving T: frees window 2 of its number; arriving on U: numbers 3.
      {'m', 1, "U:", "1=[2] U:|2=T:|3=[1] U:"},
      // The same path (in another case) changes nothing.
      {'m', 1, "u:", "1=[2] U:|2=T:|3=[1] U:"},
      {'m', 3, "T:", "1=U:|2=[1] T:|3=[2] T:"},
      {'m', 2, "V:", "1=U:|2=V:|3=T:"}}},
};

TEST(InstanceNumbersTest, WindowsOpeningClosingAndMovingKeepTheirTitlesApart) {
    for (const Scenario& scenario : kScenarios) {
        WindowList windows;
        int step = 0;
        for (const Step& s : scenario.steps) {
            if (s.action == 'o') windows.Open(s.id, s.path);
            if (s.action == 'c') windows.Close(s.id);
            if (s.action == 'm') windows.Move(s.id, s.path);
            EXPECT_EQ(s.shown, windows.Shown()) << scenario.name << ", step " << step;
            ++step;
        }
    }
}

}  // namespace
