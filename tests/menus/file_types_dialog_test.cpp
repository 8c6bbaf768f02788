// The file-type associations dialog against the registry of the test's
// prefix: the typed extension's forms, the refusals, a command defined
// again unchanged (nothing written), a changed command (asked), removal of
// the program's own class (one question) and of a foreign one (two), the
// modal request that replaces an open dialog, drops on the two fields, and
// program paths with blanks that the browse button or a drop puts in
// (quoted) against typed text (as typed).
#include "tests/menus/dialog_test_support.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/programs/command_path_text.h"
#include "foundation/config/file_types.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/file_types/file_type_rules.h"
#include "menus/file_types/file_types_dialog.h"
#include "menus/file_types/file_types_neighbours.h"
#include "tests/support/question_script.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/display_record.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/key_routing.h"

namespace {

// Every use in these tests hands the result straight to an AutoString. The length is passed
// explicitly, so an empty string gives a text of length 0.
RcString Text(const std::string& characters) {
    RcString text;
    text.InitBuffer(characters.data(), int32_t(characters.size()));
    return text;
}

// Copies by the stored length into a std::string, so the result stays valid after a temporary
// AutoString around the text is gone, as in Field.
std::string Str(const RcString& text) { return std::string(text.CStr(), size_t(text.GetLength())); }

// The default value of a key below HKEY_CLASSES_ROOT, or "<none>".
std::string ClassesValue(const std::string& key, const char* name = nullptr) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "<none>";
    // The query may return data without a terminating zero. The buffer starts zeroed and one byte
    // less than its size is offered, so at most 1023 bytes are stored and the last one stays zero.
    char buffer[1024] = {};
    DWORD size = sizeof(buffer) - 1, type = 0;
    const LONG status = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // Closed before the status is looked at, so the handle is released whether or not the value
    // was found.
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? std::string(buffer) : "<none>";
}

// Creates the key along with any missing parents, so a whole shell\open\command path can be
// written in one call. A failed ASSERT returns from this helper only; the calling test goes on.
void SetClassesValue(const std::string& key, const std::string& value, const char* name = nullptr) {
    HKEY handle;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &handle, nullptr));
    // REG_SZ data counts its terminating zero, hence size() + 1.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            DWORD(value.size() + 1)));
    RegCloseKey(handle);
}

// Removes the key with everything below it. The result is ignored because the key is often absent,
// for instance when a test never defined that extension.
void DeleteClassesTree(const std::string& key) { RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str()); }

// The extensions and classes the tests make; removed before and after.
const char* const kTestKeys[] = {".VWTA",         "vwta_velwinfile", ".VWTB",         "vwtb_velwinfile",
                                 ".VWTF",         "VwtForeignClass", ".VWTM",         "vwtm_velwinfile",
                                 ".VWTQ",         "vwtq_velwinfile", ".VWTD",         "vwtd_velwinfile",
                                 ".VWTN",         "vwtn_velwinfile", "A.BC",          "a.bc_velwinfile",
                                 ".VWTLONGEXTENSIONNAME", "vwtlongextensionname_velwinfile"};

// Builds the class name from the lower-cased extension: "VWTA" reads
// vwta_velwinfile\shell\open\command. The cast to unsigned char keeps tolower defined for
// characters above 127.
std::string OwnCommand(const std::string& extension) {
    std::string lower = extension;
    for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
    return ClassesValue(lower + "_velwinfile\\shell\\open\\command");
}

// One entry is added per popup shown; the tests look only at the number of entries.
std::vector<int32_t> g_PopupCalls;
// The entry the next popup reports as chosen: -1 for none, 0 for the first one, which removes the
// type.
int32_t g_PopupAnswer = -1;
// Replaces the real popup, so a test gets its answer at once instead of waiting for a user's
// choice.
int32_t StandInPopup(const RcString&) {
    g_PopupCalls.push_back(1);
    return g_PopupAnswer;
}

// Set by a test before it browses; BrowseStandIn hands it out as the chosen path.
std::string g_BrowsedPath;
// Ignores the window, the flags and both texts. The return value of 1 is what the browse test
// expects back from BrowseEditById.
int BrowseStandIn(WindowBase*, RcString* path, int32_t*, const RcString&, const RcString&) {
    path->Assign(AutoString(Text(g_BrowsedPath)));
    return 1;
}

// Shared between a test and the task it starts. It lives on the test's stack, so the test has to
// wait until done is set before it returns.
struct ModalRun {
    WindowSerialId owner = kNoWindow;
    std::string extension;
    bool done = false;
};

// Runs the modal request in a task of its own, since the call returns only once the dialog is
// finished and the test has to work the dialog meanwhile.
void ModalTask(void* argument) {
    ModalRun& run = *static_cast<ModalRun*>(argument);
    // The owner travels as a serial id and is looked up here. It stays locked for the whole modal
    // call, and a null result is passed on as no owner and not unlocked.
    WindowBase* owner = LockWindowBySerial(run.owner);
    OpenFileTypesDialog(AutoString(Text(run.extension)), owner, AutoString(Text("Modal Types")), 9020);
    if (owner) UnlockWindowBySerial(run.owner);
    // Set last, so a true value means that the modal call has returned and the owner is unlocked.
    run.done = true;
}

class FileTypesDialogTest : public DialogTest {
protected:
    // Leftover test keys go before the type list is created. The neighbours are reset before the
    // two hooks are set, because a later reset would undo them.
    void SetUp() override {
        DialogTest::SetUp();
        CleanRegistry();
        CreateFileTypeList();
        ResetFileTypeServices();
        ResetFileTypesNeighbours();
        // The quoting of browsed and dropped program paths that one of the tests checks comes from
        // this function.
        g_FileTypesNeighbours.commandOfProgramPath = QuoteForCommandLine;
        g_FileTypesNeighbours.trackPopup = StandInPopup;
        g_PopupCalls.clear();
        g_PopupAnswer = -1;
    }
    // The base class tears down first, while the type list still exists; the registry is cleaned
    // last, after the list is gone.
    void TearDown() override {
        DialogTest::TearDown();
        DestroyFileTypeList();
        ResetFileTypesNeighbours();
        CleanRegistry();
    }
    // Works from kTestKeys alone, so a test that uses a new extension must add both its extension
    // key and its class there.
    static void CleanRegistry() {
        for (const char* key : kTestKeys) DeleteClassesTree(key);
    }

    // Passes no owner, which makes the request non-modal. A missing dialog is recorded by EXPECT
    // but still returned as null, so callers check the pointer before using it.
    static FileTypesDialog* OpenNonModal(const std::string& extension) {
        OpenFileTypesDialog(AutoString(Text(extension)), nullptr, AutoString(Text("Types")), 9020);
        Settle();
        FileTypesDialog* dialog = OpenedFileTypesDialog();
        EXPECT_NE(nullptr, dialog);
        return dialog;
    }
    static std::string Field(FileTypesDialog* dialog, int32_t id) {
        return Str(AutoString(dialog->GetEditTextById(id)));
    }
    // Types into all three fields each time, so an omitted description empties that field instead
    // of leaving the text of an earlier step.
    static void Fill(FileTypesDialog* dialog, const std::string& extension, const std::string& command,
                     const std::string& description = "") {
        Type(dialog, kTypesExtensionId, extension);
        Type(dialog, kTypesCommandId, command);
        Type(dialog, kTypesDescriptionId, description);
    }
    static void Define(FileTypesDialog* dialog, const std::string& extension, const std::string& command,
                       const std::string& description = "") {
        Fill(dialog, extension, command, description);
        Click(dialog, kTypesDefineId);
    }
    // An index in g_FileTypes doubles as the row in the dialog's list. The comparison is
    // case-sensitive and records hold upper-case extensions, so "VWTA" is found where "vwta" gives
    // -1.
    static int32_t RowOf(const std::string& extension) {
        for (int32_t i = 0; i < g_FileTypes.Count(); ++i)
            if (Str(FileTypesDialog::TypeAt(i)->extension) == extension) return i;
        return -1;
    }
    static void MakeCurrent(FileTypesDialog* dialog, const std::string& extension) {
        const int32_t row = RowOf(extension);
        ASSERT_GE(row, 0) << extension;
        // Locking by serial id returns the window itself, so the comparison also proves that the
        // id still belongs to this dialog. The lock is held while the list is changed.
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        dialog->GetList()->SetCurrent(row, false);
        UnlockWindowBySerial(dialog->GetId());
    }
    // Sends the event the list would send for a key pressed on its current row, so the row must be
    // made current first. The key is added to kKeyEventCode.
    static void ListKey(FileTypesDialog* dialog, int32_t key) {
        Send(dialog, ControlEvent{0, dialog->GetList()->GetCurrent(), kTypesListId, key + kKeyEventCode});
    }
    static void Drop(FileTypesDialog* dialog, int32_t field, int32_t kind, const std::string& path) {
        AutoString text(Text(path));
        // The item points at the local text, which lives until OnDrop has returned. Every kind
        // other than kDragFile is passed as a directory.
        DragItem item = {&text.Get(), 4, 4, kind, field, kind == kDragFile ? kPathIsFile : kPathIsDirectory};
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        dialog->OnDrop(&item);
        UnlockWindowBySerial(dialog->GetId());
    }
};

// Covers the typed forms: with a dot, bare, with "*." and with surrounding blanks and mixed case.
// "  VwtN  " ends up as the key ".VWTN".
TEST_F(FileTypesDialogTest, TypedExtensionsAreRegisteredUpperCasedWithoutTheirPrefix) {
    const struct {
        const char* typed;
        const char* key;  // the extension key written
    } cases[] = {
        {".vwta", ".VWTA"},
        {"vwtb", ".VWTB"},
        {"*.vwtm", ".VWTM"},
        {"  VwtN  ", ".VWTN"},
    };
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Define(dialog, c.typed, "notepad.exe");
        // Skipping the dot turns ".VWTA" into "VWTA", which lower-cased and with the suffix gives
        // "vwta_velwinfile".
        std::string own = std::string(c.key + 1);
        for (char& ch : own) ch = char(tolower(static_cast<unsigned char>(ch)));
        own += "_velwinfile";
        EXPECT_EQ(own, ClassesValue(c.key));
        EXPECT_EQ("notepad.exe \"%1\"", ClassesValue(own + "\\shell\\open\\command"));
        // A type without a description gets "<EXT> File".
        EXPECT_EQ(std::string(c.key + 1) + " File", ClassesValue(own));
        // The new row is listed and current.
        const int32_t row = RowOf(c.key + 1);
        ASSERT_GE(row, 0);
        EXPECT_EQ(row, dialog->GetList()->GetCurrent());
        EXPECT_EQ(g_FileTypes.Count(), dialog->GetList()->GetCount());
    }
    // None of the four extensions was registered before, so defining them must not raise a
    // question.
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(FileTypesDialogTest, InvalidExtensionsAndEmptyCommandsAreRefusedWithTheirMessage) {
    // "*.a.bc" loses its "*." but keeps an inner dot, so it is refused just like "a.bc". A command
    // of blanks counts as empty. The shown texts are fragments of the message and carry the
    // upper-cased extension.
    const struct {
        const char* typed;
        const char* command;
        int message;
        const char* shown;
    } cases[] = {
        {"a.bc", "notepad.exe", kTextBadExtensionStart, "\"A.BC\" is not a valid extension"},
        {"*.a.bc", "notepad.exe", kTextBadExtensionStart, "\"A.BC\""},
        {"", "notepad.exe", kTextBadExtensionStart, "\"\" is not"},
        {"vw:t", "notepad.exe", kTextBadExtensionStart, "\"VW:T\""},
        {"vwtq", "   ", kTextNoCommandStart, "extension \"VWTQ\"."},
    };
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Queued before the click, because the message comes up and is answered while the click is
        // being handled.
        Questions().ExpectText(QuestionKind::Message, c.shown, 1);
        Define(dialog, c.typed, c.command);
        EXPECT_EQ(c.message, Questions().Recorded().back().textId);
    }
    EXPECT_EQ("<none>", ClassesValue("A.BC"));
    EXPECT_EQ("<none>", ClassesValue(".VWTQ"));
    EXPECT_EQ(dialog, OpenedFileTypesDialog()) << "the dialog stays open";
}

TEST_F(FileTypesDialogTest, TheSameCommandAgainAsksNothingAndWritesNothing) {
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    Define(dialog, "vwta", "notepad.exe", "Test type");
    // A value a rewrite would lose.
    SetClassesValue("vwta_velwinfile", "kept", "Marker");
    // Selecting the row fills the fields with the registered values, so the click below defines
    // exactly what is already there.
    MakeCurrent(dialog, "VWTA");
    Click(dialog, kTypesDefineId);
    EXPECT_TRUE(Questions().Recorded().empty());
    EXPECT_EQ("kept", ClassesValue("vwta_velwinfile", "Marker"));
    EXPECT_EQ("notepad.exe \"%1\"", OwnCommand("VWTA"));
}

TEST_F(FileTypesDialogTest, AChangedCommandIsAskedForAndWrittenOnlyOnYes) {
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    Define(dialog, "vwta", "notepad.exe", "Test type");
    // The answer 2 means No and 1 means Yes, here and in the removal test.
    Questions().ExpectText(QuestionKind::Confirm, "\"VWTA\" is opened with \"notepad.exe\". Open it with \"write.exe\"",
                           2);
    // The description is omitted and so typed as empty, which sets up the check further down that
    // the registered one is kept.
    Define(dialog, "vwta", "write.exe");
    EXPECT_EQ("notepad.exe \"%1\"", OwnCommand("VWTA"));
    Questions().Expect(QuestionKind::Confirm, kTextTypeQuestionStart, 1);
    Define(dialog, "vwta", "write.exe");
    EXPECT_EQ("write.exe \"%1\"", OwnCommand("VWTA"));
    // The empty description became the registered one.
    EXPECT_EQ("Test type", ClassesValue("vwta_velwinfile"));
    const int32_t row = RowOf("VWTA");
    ASSERT_GE(row, 0);
    EXPECT_EQ("write.exe", Str(FileTypesDialog::TypeAt(row)->command));
}

TEST_F(FileTypesDialogTest, RemovingOwnClassesAsksOnceAndForeignClassesTwice) {
    // Written after SetUp created the type list but before the dialog opens. The row for VWTF can
    // only be found below if the registry is read later than SetUp.
    SetClassesValue(".VWTF", "VwtForeignClass");
    SetClassesValue("VwtForeignClass", "Foreign Document");
    SetClassesValue("VwtForeignClass\\shell\\open\\command", "foreign.exe \"%1\"");
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    Define(dialog, "vwta", "notepad.exe");

    // Own class: the Del question alone; No keeps it, Yes removes it and
    // the class this program made.
    MakeCurrent(dialog, "VWTA");
    Questions().ExpectText(QuestionKind::Confirm, "Remove the association of the extension \"VWTA\"", 2);
    ListKey(dialog, kKeyDelete);
    EXPECT_EQ("vwta_velwinfile", ClassesValue(".VWTA"));
    Questions().Expect(QuestionKind::Confirm, kTextRemoveQuestion, 1);
    ListKey(dialog, kKeyDelete);
    EXPECT_EQ("<none>", ClassesValue(".VWTA"));
    EXPECT_EQ("<none>", ClassesValue("vwta_velwinfile"));
    EXPECT_LT(RowOf("VWTA"), 0);
    // The list box must lose its row together with the record, or rows and g_FileTypes indexes
    // would no longer match.
    EXPECT_EQ(g_FileTypes.Count(), dialog->GetList()->GetCount());

    // Foreign class: a second question naming the description.
    MakeCurrent(dialog, "VWTF");
    // The questions are answered in the order queued: Yes to the removal, then No to the foreign
    // class. That one No is enough to keep the extension.
    Questions().Expect(QuestionKind::Confirm, kTextRemoveQuestion, 1);
    Questions().ExpectText(QuestionKind::Confirm, "\"VWTF\" belongs to \"Foreign Document\"", 2);
    ListKey(dialog, kKeyDelete);
    EXPECT_EQ("VwtForeignClass", ClassesValue(".VWTF"));
    EXPECT_GE(RowOf("VWTF"), 0);
    Questions().Expect(QuestionKind::Confirm, kTextRemoveQuestion, 1);
    Questions().Expect(QuestionKind::Confirm, kTextTypeQuestionStart, 1);
    ListKey(dialog, kKeyDelete);
    EXPECT_EQ("<none>", ClassesValue(".VWTF"));
    // The other program's class stays: only the extension went.
    EXPECT_EQ("foreign.exe \"%1\"", ClassesValue("VwtForeignClass\\shell\\open\\command"));
}

TEST_F(FileTypesDialogTest, ThePopupsFirstEntryRemovesWithoutTheDelQuestion) {
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    Define(dialog, "vwta", "notepad.exe");
    MakeCurrent(dialog, "VWTA");
    g_PopupAnswer = -1;
    // The space key opens the popup for the current row. With -1 as the answer nothing may be
    // removed.
    ListKey(dialog, kKeySpace);
    EXPECT_EQ(1u, g_PopupCalls.size());
    EXPECT_EQ("vwta_velwinfile", ClassesValue(".VWTA"));
    g_PopupAnswer = 0;
    const int32_t row = RowOf("VWTA");
    // The event carries the row relative to the first visible one, so the top item is subtracted.
    // The click is shifted into the right button's position.
    Send(dialog, ControlEvent{5, row - dialog->GetList()->GetTopItem(), kTypesListId,
                              int32_t(kActionClick << kRightActionShift)});
    EXPECT_EQ(2u, g_PopupCalls.size());
    EXPECT_EQ("<none>", ClassesValue(".VWTA"));
    EXPECT_TRUE(Questions().Recorded().empty());
}

TEST_F(FileTypesDialogTest, ARowMadeCurrentFillsTheFieldsAndASecondRequestShowsTheExtension) {
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    Define(dialog, "vwta", "notepad.exe", "Test A");
    Define(dialog, "vwtb", "write.exe", "");
    // Moves the current row away from VWTB, which was defined last, so that the second request has
    // to bring it back.
    MakeCurrent(dialog, "VWTA");
    EXPECT_EQ("VWTA", Field(dialog, kTypesExtensionId));
    EXPECT_EQ("notepad.exe", Field(dialog, kTypesCommandId));
    EXPECT_EQ("Test A", Field(dialog, kTypesDescriptionId));

    // A second non-modal request: the same dialog, the extension's row.
    OpenFileTypesDialog(AutoString(Text("vwtb")), nullptr, AutoString(Text("Types")), 9020);
    Settle();
    EXPECT_EQ(dialog, OpenedFileTypesDialog());
    EXPECT_EQ(RowOf("VWTB"), dialog->GetList()->GetCurrent());
    EXPECT_EQ("write.exe", Field(dialog, kTypesCommandId));
    // An extension without a record: only the text.
    OpenFileTypesDialog(AutoString(Text("vwtq")), nullptr, AutoString(Text("Types")), 9020);
    Settle();
    EXPECT_EQ(dialog, OpenedFileTypesDialog());
    EXPECT_EQ("vwtq", Field(dialog, kTypesExtensionId));
}

TEST_F(FileTypesDialogTest, AModalRequestReplacesTheOpenDialogAndReturnsWhenItsTypeIsDefined) {
    FileTypesDialog* first = OpenNonModal("");
    ASSERT_NE(nullptr, first);
    // Kept because the first dialog is closed below; from then on only the id may be used to ask
    // for it, not the pointer.
    const WindowSerialId firstId = first->GetId();
    ProbeWindow owner(20, 20, 200, 100, 0, "Owner");
    ModalRun run;
    run.owner = owner.GetId();
    run.extension = "vwtm";
    // The task gets the address of run and later sets its done flag, so run and owner must outlive
    // the modal call.
    CreateTask(ModalTask, &run, kTaskOrdinary);
    Settle();
    EXPECT_EQ(nullptr, FindWindowBySerial(firstId)) << "the non-modal dialog was closed";
    FileTypesDialog* modal = OpenedFileTypesDialog();
    ASSERT_NE(nullptr, modal);
    EXPECT_TRUE(modal->IsModal());
    EXPECT_EQ(&owner, modal->GetModalOwner());
    EXPECT_EQ("Modal Types", Str(modal->GetTitle()));
    EXPECT_EQ("vwtm", Field(modal, kTypesExtensionId));
    EXPECT_FALSE(run.done);
    // Rows made current leave a modal dialog's extension alone.
    if (g_FileTypes.Count() > 0) {
        ASSERT_EQ(modal, LockWindowBySerial(modal->GetId()));
        modal->GetList()->SetCurrent(g_FileTypes.Count() - 1, false);
        UnlockWindowBySerial(modal->GetId());
        EXPECT_EQ("vwtm", Field(modal, kTypesExtensionId));
    }
    // Only the command is typed: the extension was filled in from the request and must have
    // survived the row change above.
    Type(modal, kTypesCommandId, "notepad.exe");
    Click(modal, kTypesDefineId);
    Settle();
    EXPECT_TRUE(run.done) << "the modal request returned";
    EXPECT_EQ(nullptr, OpenedFileTypesDialog());
    EXPECT_EQ("notepad.exe \"%1\"", OwnCommand("VWTM"));
}

TEST_F(FileTypesDialogTest, ProgramPathsFromTheBrowseButtonOrADropAreQuotedForTheCommandLine) {
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    g_UiUpcalls.browseForPath = BrowseStandIn;
    // A path with blanks gains quotes, a plain one stays as it is, an already quoted one isn't
    // quoted twice, and "&" calls for quotes even without a blank.
    const struct {
        const char* path;
        const char* field;
    } paths[] = {
        {"C:\\Program Files\\Tool\\tool.exe", "\"C:\\Program Files\\Tool\\tool.exe\""},
        {"C:\\Tools\\tool.exe", "C:\\Tools\\tool.exe"},
        {"\"C:\\Program Files\\x.exe\"", "\"C:\\Program Files\\x.exe\""},
        {"C:\\Tools&More\\tool.exe", "\"C:\\Tools&More\\tool.exe\""},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        g_BrowsedPath = p.path;
        // Emptied before the browse and again before the drop, so a text left by the previous step
        // can't pass for the result.
        Type(dialog, kTypesCommandId, "");
        ASSERT_EQ(dialog, LockWindowBySerial(dialog->GetId()));
        EXPECT_EQ(1, dialog->BrowseEditById(kTypesCommandId));
        UnlockWindowBySerial(dialog->GetId());
        Settle();
        EXPECT_EQ(p.field, Field(dialog, kTypesCommandId)) << "browsed";
        Type(dialog, kTypesCommandId, "");
        Drop(dialog, kTypesCommandId, kDragFile, p.path);
        EXPECT_EQ(p.field, Field(dialog, kTypesCommandId)) << "dropped";
    }
    // Registered as the field shows it: the quoted program, then "%1".
    Drop(dialog, kTypesCommandId, kDragFile, "C:\\Program Files\\Tool\\tool.exe");
    Type(dialog, kTypesExtensionId, "vwtq");
    // Clicks directly instead of calling Define, which would type the command anew and lose the
    // dropped text.
    Click(dialog, kTypesDefineId);
    EXPECT_EQ("\"C:\\Program Files\\Tool\\tool.exe\" \"%1\"", OwnCommand("VWTQ"));
    // Read back as the quoted program.
    const int32_t row = RowOf("VWTQ");
    ASSERT_GE(row, 0);
    EXPECT_EQ("\"C:\\Program Files\\Tool\\tool.exe\"", Str(FileTypesDialog::TypeAt(row)->command));
    // Typed text stays as typed.
    Define(dialog, "vwtd", "C:\\Program Files\\Tool\\tool.exe /open");
    // The typed path has blanks and a switch, yet gains no quotes; only the quoted "%1" is
    // appended.
    EXPECT_EQ("C:\\Program Files\\Tool\\tool.exe /open \"%1\"", OwnCommand("VWTD"));
}

TEST_F(FileTypesDialogTest, AFileDroppedOnTheExtensionFieldFillsItsTypesFields) {
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    Define(dialog, "vwta", "notepad.exe", "Test A");
    // Clears what Define typed, so the values checked next can only come from the drop.
    Fill(dialog, "", "", "");
    Drop(dialog, kTypesExtensionId, kDragFile, "C:\\docs\\letter.vwta");
    EXPECT_EQ("vwta", Field(dialog, kTypesExtensionId));
    EXPECT_EQ("notepad.exe", Field(dialog, kTypesCommandId));
    EXPECT_EQ("Test A", Field(dialog, kTypesDescriptionId));
    // An unregistered extension leaves the other fields as they are.
    Fill(dialog, "", "kept.exe", "kept");
    // The extension is known by now to have no record, so only the extension field may change.
    Drop(dialog, kTypesExtensionId, kDragFile, "C:\\docs\\letter.vwtq");
    EXPECT_EQ("vwtq", Field(dialog, kTypesExtensionId));
    EXPECT_EQ("kept.exe", Field(dialog, kTypesCommandId));
    EXPECT_EQ("kept", Field(dialog, kTypesDescriptionId));
    // A directory dropped on the command field gives its path.
    Drop(dialog, kTypesCommandId, kDragDirectory, "C:\\Tools");
    EXPECT_EQ("C:\\Tools", Field(dialog, kTypesCommandId));
}

TEST_F(FileTypesDialogTest, CommandKindTwelveOpensTheDialogForThePathsExtension) {
    InstallFileTypesDialog();
    g_FileTypesNeighbours.trackPopup = StandInPopup;
    RunNewCommand(kCommandFileTypes, AutoString(Text("C:\\docs\\letter.vwta")), kNoMode, SharedEmptyText());
    Settle();
    FileTypesDialog* dialog = OpenedFileTypesDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ("vwta", Field(dialog, kTypesExtensionId));
    EXPECT_FALSE(dialog->GetTitle().IsEmpty());
    Click(dialog, kTypesCloseId);
    EXPECT_EQ(nullptr, OpenedFileTypesDialog());
    // Undoes the command setup at the end, so it doesn't carry over into later tests.
    ResetCommandTargets();
}

// The texts the list drew on the row of an extension, left to right.
struct DrawnText {
    int32_t left, right;
    std::string text;
};

TEST_F(FileTypesDialogTest, RowsShowTheExtensionInItsColumnThenDescriptionAndCommand) {
    // A type whose extension key holds the command itself has no description.
    SetClassesValue(".VWTN\\shell\\open\\command", "plain.exe \"%1\"");
    FileTypesDialog* dialog = OpenNonModal("");
    ASSERT_NE(nullptr, dialog);
    Define(dialog, "vwta", "notepad.exe", "Test A");
    Define(dialog, "vwtlongextensionname", "write.exe", "Long");
    // The extension column is eight times the widest character; with a widest character of 10
    // pixels that makes 80.
    const int32_t column = 8 * g_FontMetrics.widestChar;
    // VWTN has no description, so its command stands without parentheses. The 20-character
    // extension is too wide for the column and must be cut.
    const struct {
        const char* extension;
        bool cut;
        const char* second;
    } rows[] = {
        {"VWTA", false, "Test A (notepad.exe)"},
        {"VWTN", false, "plain.exe"},
        {"VWTLONGEXTENSIONNAME", true, "Long (write.exe)"},
    };
    // Stays -1 until the first row is measured; later rows are compared with that row's position.
    int32_t secondLeft = -1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.extension);
        MakeCurrent(dialog, row.extension);
        Settle();
        ListBox* list = dialog->GetList();
        // Rows are placed from the first visible one: row 5 with top item 3 and a pitch of 16
        // starts at 32.
        const int32_t top = (RowOf(row.extension) - list->GetTopItem()) * list->GetPitch();
        std::vector<DrawnText> drawn;
        DisplayList& records = dialog->GetDisplayList();
        // Picks the texts that belong to the list's pane and start within this row's height, which
        // leaves out other controls and other rows.
        for (DisplayRecord* r = records.First(); r != records.End(); r = r->next) {
            if (r->kind == kDisplayText && r->pane == list->GetPane() && r->top >= top && r->top < top + list->GetPitch())
                drawn.push_back({r->left, r->right, Str(*r->Text())});
        }
        ASSERT_EQ(2u, drawn.size());
        // Sorted by position, so the check doesn't depend on the order in which the two texts were
        // drawn.
        if (drawn[0].left > drawn[1].left) std::swap(drawn[0], drawn[1]);
        if (row.cut) {
            const std::string shown = drawn[0].text;
            // Ensures that at least one character of the extension is left in front of the two
            // dots.
            ASSERT_GT(shown.size(), 2u);
            EXPECT_EQ("..", shown.substr(shown.size() - 2));
            // What is left without the dots must be the beginning of the extension: "VWTLON.."
            // would give "VWTLON", found at position 0.
            EXPECT_EQ(0u, std::string(row.extension).find(shown.substr(0, shown.size() - 2)));
            // The width is measured with the dots included, as they have to fit into the column
            // too.
            EXPECT_LE(TextWidth(AutoString(Text(shown))), column);
        } else {
            EXPECT_EQ(row.extension, drawn[0].text);
        }
        EXPECT_EQ(row.second, drawn[1].text);
        EXPECT_GT(drawn[1].left, drawn[0].left + column) << "the second column starts after the extension column";
        if (secondLeft >= 0) EXPECT_EQ(secondLeft, drawn[1].left) << "one second column for every row";
        secondLeft = drawn[1].left;
    }
}

}  // namespace
