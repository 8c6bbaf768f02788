/*
 * Moves an operation dialog's options between its controls and a configuration section, with the
 * table of boxes and texts driving both directions. Loading reads the keys into an
 * OperationOptionValues first, releases the configuration if it was locked, and only then touches
 * the controls, so a failed read leaves the dialog as it was. Saving goes straight from the
 * controls to the section. The values own their strings, so a ReadOperationOptions call, failed or
 * not, must be followed by ReleaseOperationOptionValues.
 */
#include "operations/frame/operation_options.h"

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/paths/file_filter.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "ui/window/window_base.h"

namespace {

RcString KeyName(const char* key) {
    RcString name;
    name.InitCStr(key);
    return name;
}

// A given defaults array is indexed like table.boxes, so it needs an entry for each box in the
// same order.
int32_t DefaultState(const OperationOptionTable& table, const int32_t* defaults, int32_t index) {
    return defaults ? defaults[index] : table.boxes[index].defaultState;
}

bool FilterBoxSet(const OperationOptionTable& table, const OperationOptionValues& values) {
    for (int32_t i = 0; i < table.boxCount; ++i) {
        if (table.boxes[i].controlId == table.filterBoxId) return values.boxes[i] != 0;
    }
    return false;
}

int ReadDefaults(const OperationOptionTable& table, const int32_t* defaults, FileFilter* filter,
                 OperationOptionValues* values) {
    for (int32_t i = 0; i < table.boxCount; ++i) values->boxes[i] = DefaultState(table, defaults, i);
    if (filter) filter->Reset();
    return 1;
}

}  // namespace

int ReadOperationOptions(const OperationOptionTable& table, const RcString& section, const int32_t* defaults,
                         FileFilter* filter, OperationOptionValues* values) {
    // Each text gets a valid string before the first return, so the release afterwards works even
    // when a read stops halfway. The values have room for 16 boxes and 4 texts, which the table's
    // counts must not exceed.
    for (int32_t i = 0; i < table.textCount; ++i) values->texts[i].InitCopy(SharedEmptyText());
    if (section.IsEmpty()) return ReadDefaults(table, defaults, filter, values);
    // Each read is judged by the code it leaves; one left from before must
    // not count against the first key.
    SetTaskError(kErrNone);
    for (int32_t i = 0; i < table.boxCount; ++i) {
        const OperationOptionBox& box = table.boxes[i];
        values->boxes[i] = ReadConfigBool(section, AutoString(KeyName(box.key)));
        if (TakeTaskError(1) == 0) continue;
        if (!(box.flags & kOptionKeyOptional)) return 0;
        values->boxes[i] = DefaultState(table, defaults, i);
    }
    for (int32_t i = 0; i < table.textCount; ++i) {
        // The empty text set at the start is released before its slot is overwritten, or that
        // reference would be lost.
        values->texts[i].Release();
        values->texts[i] = ReadConfigString(section, GetText(table.texts[i].keyTextId));
        const int32_t error = TakeTaskError(1);
        if (error != 0 && error != kErrConfigMissing) return 0;
    }
    // The box is judged by the value just read, since the dialog's controls have not changed yet.
    if (filter && FilterBoxSet(table, *values) && !filter->Load(section)) {
        SetTaskError(kErrNone);
        return 0;
    }
    return 1;
}

void ReleaseOperationOptionValues(const OperationOptionTable& table, OperationOptionValues* values) {
    for (int32_t i = 0; i < table.textCount; ++i) values->texts[i].Release();
}

int LoadOperationOptions(WindowBase* dialog, const OperationOptionTable& table, const RcString& section,
                         int configLocked, FileFilter* filter, const int32_t* defaults) {
    OperationOptionValues values;
    const int read = ReadOperationOptions(table, section, defaults, filter, &values);
    // Done on success and failure alike, so the caller must not unlock again.
    if (configLocked) UnlockConfig();
    if (read) {
        for (int32_t i = 0; i < table.boxCount; ++i) dialog->SetCheckById(table.boxes[i].controlId, values.boxes[i]);
        for (int32_t i = 0; i < table.textCount; ++i) {
            const int32_t field = table.texts[i].controlId;
            if (AutoString(dialog->GetEditTextById(field))->IsEmpty()) dialog->SetEditTextById(field, values.texts[i]);
        }
    }
    ReleaseOperationOptionValues(table, &values);
    return read;
}

void SaveOperationOptions(WindowBase* dialog, const OperationOptionTable& table, const RcString& section,
                          const FileFilter* filter) {
    for (int32_t i = 0; i < table.boxCount; ++i) {
        const OperationOptionBox& box = table.boxes[i];
        WriteConfigBool(section, AutoString(KeyName(box.key)), dialog->GetCheckById(box.controlId) != 0);
    }
    for (int32_t i = 0; i < table.textCount; ++i) {
        AutoString text(dialog->GetEditTextById(table.texts[i].controlId));
        // An emptied field writes nothing, so a text stored earlier stays in the section.
        if (!text->IsEmpty()) WriteConfigString(section, GetText(table.texts[i].keyTextId), text);
    }
    if (filter && table.filterBoxId != 0 && dialog->GetCheckById(table.filterBoxId)) filter->Save(section);
}

uint32_t OptionWordFromBoxes(const WindowBase* dialog, const OperationOptionTable& table) {
    uint32_t word = 0;
    for (int32_t i = 0; i < table.boxCount; ++i) {
        // Set boxes with bits 0x1 and 0x4 give 0x5.
        if (dialog->GetCheckById(table.boxes[i].controlId)) word |= table.boxes[i].bits;
    }
    return word;
}
