// What a format cannot hold, refused before anything changes and said in
// the same words to every caller: the program's messages and velfs's
// failure lines both take their reasons from here.
#include <windows.h>

#include <cstdio>

#include "archive/archive_file_system.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"
#include "fs/file_errors.h"

namespace {

// The first character of an ANSI name that has no form in the OEM code
// page (it would come back as another one), or 0 when every one has.
char FirstCharacterWithoutOemForm(const RcString& name) {
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        const uint8_t ansi = static_cast<uint8_t>(name.CStr()[i]);
        if (g_OemToAnsi[g_AnsiToOem[ansi]] != ansi) return static_cast<char>(ansi);
    }
    return 0;
}

RcString TextOf(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

}  // namespace

RcString ArchiveFileSystem::NameRefusal(const RcString& name) const {
    const char lost = formatLimits_->oemNames ? FirstCharacterWithoutOemForm(name) : 0;
    if (lost == 0) return TextOf("");
    char reason[200];
    snprintf(reason, sizeof reason,
             "the name cannot be stored in the %s format: its character '%c' has no form in the code page the "
             "format stores names in (OEM %u)",
             formatLimits_->name, lost, GetOEMCP());
    return TextOf(reason);
}

RcString ArchiveFileSystem::SizeRefusal(int64_t size) const {
    if (size <= formatLimits_->largestMember) return TextOf("");
    char reason[200];
    snprintf(reason, sizeof reason, "the %s format holds files of at most %s (%lld bytes); this one has %lld bytes",
             formatLimits_->name, formatLimits_->largestMemberText,
             static_cast<long long>(formatLimits_->largestMember), static_cast<long long>(size));
    return TextOf(reason);
}

RcString ArchiveFileSystem::EncryptionRefusal() const {
    if (formatLimits_->encrypts) return TextOf("");
    char reason[80];
    snprintf(reason, sizeof reason, "the %s format cannot encrypt members", formatLimits_->name);
    return TextOf(reason);
}

int ArchiveFileSystem::RefusesNewMember(const FileNameString& path, int64_t size, int operation) {
    AutoString reason;
    if (encryptNew_) reason.Reset(EncryptionRefusal());
    if (reason->IsEmpty() && size >= 0) reason.Reset(SizeRefusal(size));
    if (reason->IsEmpty() && FindEntry(path) == nullptr) {
        ArchivePathParts parts(path);
        reason.Reset(NameRefusal(parts.name));
    }
    if (reason->IsEmpty()) return 0;
    ReportRefusal(path, operation, reason);
    SetTaskError(kErrWriteFailed);
    return 1;
}

int ArchiveFileSystem::RefusesStoredName(const FileNameString& path, int operation, int32_t taskError) {
    ArchivePathParts parts(path);
    AutoString reason(NameRefusal(parts.name));
    if (reason->IsEmpty()) return 0;
    ReportRefusal(path, operation, reason);
    SetTaskError(taskError);
    return 1;
}

void ArchiveFileSystem::ReportRefusal(const FileNameString& path, int operation, const RcString& reason) {
    if (errorReportMode_ != kReportAll && errorReportMode_ != kReportAllButDiskFull) return;
    AutoString where(ConcatStr(rootPath_, path));
    AutoString text(BuildFsErrorHead(where, operation));
    AppendStr(text.Get(), GetText(kTextFsErrorReason));
    // The reason is a sentence of the message here.
    AutoString sentence(reason.Mid(0, reason.GetLength()));
    sentence->MakeUnique();
    sentence->text[0] = static_cast<char>(ToUpperChar(static_cast<uint8_t>(sentence->text[0])));
    AppendStr(text.Get(), sentence);
    AppendStr(text.Get(), GetText(kTextFsSentenceEnd));
    g_ShowFsErrorText(text, kTextFsOkButton);
}
