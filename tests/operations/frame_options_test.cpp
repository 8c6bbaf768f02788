// How an operation dialog's option keys come out of and go into its
// Command's section: defaults, optional and required keys, texts that do
// not replace an operand handed in, and the filter that only its box asks
// for.
#include "tests/ui/ui_test_support.h"

#include <string>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/file_filter.h"
#include "foundation/text/text_table.h"
#include "operations/frame/operation_options.h"
#include "ui/controls/check_box.h"
#include "ui/fields/edit_field.h"

namespace {

constexpr int32_t kSourceField = 1;
constexpr int32_t kPlainBox = 2;
constexpr int32_t kPatternBox = 3;
constexpr int32_t kOptionalBox = 4;
constexpr int32_t kSourceKeyText = 74;

// The last column is the default, so the defaults read "101" in the order of this table. A ticked
// box adds its bits to the option word; the third adds two bits at once, so the defaults give 0x10
// + 0x42 = 0x52.
const OperationOptionBox kBoxes[] = {
    {kPlainBox, "Plain", 0x10, 0, 1},
    {kPatternBox, "Muster", 0x08, 0, 0},
    {kOptionalBox, "UseBin", 0x02 | 0x40, kOptionKeyOptional, 1},
};
const OperationOptionText kTexts[] = {{kSourceField, kSourceKeyText}};
// The 3 and the 1 are the lengths of the two arrays and must change with them. The last entry
// names the box that decides whether the filter is stored and loaded.
const OperationOptionTable kTable = {kBoxes, 3, kTexts, 1, kPatternBox};

RcString Text(const std::string& characters) {
    RcString text;
    text.InitCStr(characters.c_str());
    return text;
}

// Holds one control for each id in the table. The boxes start unticked and the field empty, so a
// load that changes nothing shows "000" and "". No pointers to the controls are kept, because the
// tests reach them by id.
class OptionsDialog : public ProbeWindow {
public:
    OptionsDialog() : ProbeWindow(30, 30, 300, 120, 0) {
        new EditField(4, 4, 200, 20, this, kSourceField, SharedEmptyText(), kNoHelpContext, kEnterToWindow,
                      nullptr, nullptr, true);
        const int32_t ids[] = {kPlainBox, kPatternBox, kOptionalBox};
        for (int32_t i = 0; i < 3; ++i) new CheckBox(CheckBoxSetup{4, 30 + 20 * i, this, ids[i], false, nullptr, 0});
    }
    std::string Source() const { return AutoString(GetEditTextById(kSourceField)).CStr(); }
};

class OperationOptionsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateConfigStore();
        filter.Init();
    }
    // Undoes SetUp in reverse order, with the window base last.
    void TearDown() override {
        filter.Destroy();
        FreeConfigStore();
        WindowTest::TearDown();
    }
    void Write(const char* key, const char* value) {
        WriteConfigString(AutoString(Text(kSection)), AutoString(Text(key)), AutoString(Text(value)));
    }
    // Without defaults the table's own last column counts; an array passed here replaces it, one
    // entry for each box in table order.
    int Load(OptionsDialog* dialog, const char* section, const int32_t* defaults = nullptr) {
        return LoadOperationOptions(dialog, kTable, AutoString(Text(section)), 0, &filter, defaults);
    }
    std::string Boxes(const OptionsDialog& dialog) {
        std::string states;
        for (int32_t id : {kPlainBox, kPatternBox, kOptionalBox}) states += dialog.GetCheckById(id) ? '1' : '0';
        return states;
    }
    static constexpr const char* kSection = "Opts";
    FileFilter filter;
};

TEST_F(OperationOptionsTest, KeysLoadIntoTheBoxesOrLeaveThemAsTheyWere) {
    // Boxes are stored as words of the text table, 66 for ticked and 65 for cleared. Other text,
    // such as "maybe", counts as unreadable.
    const std::string yes = GetText(66).CStr(), no = GetText(65).CStr();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> keys;
        // 1 means the options were taken over. On 0 the boxes stay untouched, even those whose own
        // key was readable: with "Plain" missing, the yes of "Muster" and "UseBin" still leaves
        // "000".
        int result;
        const char* boxes;  // after the load; the constructor left "000"
        const char* source;
    } cases[] = {
        {"every key", {{"Plain", no}, {"Muster", no}, {"UseBin", no}, {"Source", "C:\\X"}}, 1, "000", "C:\\X"},
        {"optional key missing: its default", {{"Plain", yes}, {"Muster", no}}, 1, "101", ""},
        {"required key missing", {{"Muster", yes}, {"UseBin", yes}}, 0, "000", ""},
        {"required key unreadable", {{"Plain", "maybe"}, {"Muster", no}, {"UseBin", yes}}, 0, "000", ""},
        {"optional key unreadable: its default", {{"Plain", no}, {"Muster", no}, {"UseBin", "x"}}, 1, "001", ""},
        {"pattern box set, no filter stored", {{"Plain", no}, {"Muster", yes}, {"UseBin", no}}, 0, "000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case keeps keys of the case before from filling in for a missing
        // one: the first case writes "UseBin", which the second needs to be absent.
        FreeConfigStore();
        CreateConfigStore();
        CreateConfigSection(AutoString(Text(kSection)));
        for (const auto& key : c.keys) {
            // "Source" in the cases is only a marker; the real key is the text with id
            // kSourceKeyText. The temporary AutoString for the other keys lives until the whole
            // call has ended.
            const bool source = std::string(key.first) == "Source";
            WriteConfigString(AutoString(Text(kSection)), source ? GetText(kSourceKeyText) : AutoString(Text(key.first)).Get(),
                              AutoString(Text(key.second)));
        }
        auto* dialog = new OptionsDialog;
        EXPECT_EQ(c.result, Load(dialog, kSection));
        EXPECT_EQ(c.boxes, Boxes(*dialog));
        EXPECT_EQ(c.source, dialog->Source());
        dialog->Delete(1);
    }
}

TEST_F(OperationOptionsTest, AnEmptySectionGivesTheDefaultsAndResetsTheFilter) {
    // Makes the filter differ from a fresh one, so that the comparison below can only hold if the
    // load reset it.
    filter.attributeCondition = 0x7;
    auto* dialog = new OptionsDialog;
    EXPECT_EQ(1, Load(dialog, ""));
    EXPECT_EQ("101", Boxes(*dialog));
    FileFilter fresh;
    fresh.Init();
    fresh.Reset();
    EXPECT_TRUE(filter.Equals(fresh));
    fresh.Destroy();
    // Defaults read at run time (a setting) replace the table's.
    const int32_t runtime[] = {0, 1, 0};
    // The dialog still shows "101", and the new defaults are its exact opposite, so each box has
    // to change. The pattern box ticked by a default also loads with result 1, although no filter
    // is stored.
    EXPECT_EQ(1, Load(dialog, "", runtime));
    EXPECT_EQ("010", Boxes(*dialog));
    dialog->Delete(1);
}

TEST_F(OperationOptionsTest, AnOperandHandedInWinsOverTheStoredSource) {
    CreateConfigSection(AutoString(Text(kSection)));
    Write("Plain", GetText(66).CStr());
    Write("Muster", GetText(65).CStr());
    WriteConfigString(AutoString(Text(kSection)), GetText(kSourceKeyText), AutoString(Text("C:\\STORED")));
    auto* dialog = new OptionsDialog;
    // The field has to be filled before the load, which keeps text it finds there. "UseBin" was
    // not written, so the last 1 of "101" is its default.
    dialog->SetEditTextById(kSourceField, AutoString(Text("D:\\GIVEN")));
    EXPECT_EQ(1, Load(dialog, kSection));
    EXPECT_EQ("D:\\GIVEN", dialog->Source());
    EXPECT_EQ("101", Boxes(*dialog));
    dialog->Delete(1);
}

TEST_F(OperationOptionsTest, SavedOptionsLoadBackAndTheFilterOnlyWithItsBox) {
    auto* dialog = new OptionsDialog;
    dialog->SetCheckById(kPlainBox, 1);
    dialog->SetCheckById(kOptionalBox, 1);
    EXPECT_EQ(0x10u | 0x02u | 0x40u, OptionWordFromBoxes(dialog, kTable));
    CreateConfigSection(AutoString(Text(kSection)));
    // An empty source field writes nothing; without its box no filter either.
    SaveOperationOptions(dialog, kTable, AutoString(Text(kSection)), &filter);
    AutoString stored(ReadConfigString(AutoString(Text(kSection)), GetText(kSourceKeyText)));
    // The missing key shows in the task error, which proves that the empty field wrote no key at
    // all rather than an empty value.
    EXPECT_EQ(kErrConfigMissing, TakeTaskError(1));
    EXPECT_EQ(0, filter.Load(AutoString(Text(kSection))));
    SetTaskError(kErrNone);

    dialog->SetCheckById(kPatternBox, 1);
    dialog->SetEditTextById(kSourceField, AutoString(Text("C:\\SRC")));
    SaveOperationOptions(dialog, kTable, AutoString(Text(kSection)), &filter);
    // A second dialog starts at "000" with an empty field, so what it shows after the load can
    // only come from the store. All three boxes together give 0x10 + 0x08 + 0x42 = 0x5A.
    auto* again = new OptionsDialog;
    EXPECT_EQ(1, Load(again, kSection));
    EXPECT_EQ("111", Boxes(*again));
    EXPECT_EQ("C:\\SRC", again->Source());
    EXPECT_EQ(0x10u | 0x08u | 0x02u | 0x40u, OptionWordFromBoxes(again, kTable));
    again->Delete(1);
    dialog->Delete(1);
}

}  // namespace
