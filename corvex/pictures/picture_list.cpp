/*
 * Keeps the run's record of picture names and created files in a PictureList that hangs on the
 * context. BeginPictures must come before names can be looked up, and EndPictures closes the run,
 * deleting the files when the directory was a temporary one. Names and paths share one string
 * pool; the tables hold offsets into it.
 */
#include "corvex/pictures/picture_list.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "corvex/pictures/help_pictures.h"

bool AddPictureName(PictureList* list, uint32_t number, const char* name) {
    uint32_t at = list->names.Add(name, static_cast<uint32_t>(strlen(name)));
    if (at == UINT32_MAX)
        return false;
    // A later picture file of the same number is the one referenced.
    for (uint32_t i = 0; i < list->entries.Count(); ++i) {
        // The entry is pointed at the new name; the old string stays in the pool unused.
        if (list->entries[i].number == number) {
            list->entries[i].name = at;
            return true;
        }
    }
    PictureEntry entry = {number, at};
    return list->entries.Append(entry);
}

bool RememberCreatedFile(PictureList* list, const char* path) {
    uint32_t at = list->names.Add(path, static_cast<uint32_t>(strlen(path)));
    return at != UINT32_MAX && list->created.Append(at);
}

uint32_t NextPictureNumber(const PictureList& list) {
    uint32_t next = 0;
    for (uint32_t i = 0; i < list.entries.Count(); ++i)
        if (list.entries[i].number >= next && list.entries[i].number != UINT32_MAX)
            next = list.entries[i].number + 1;
    return next;
}

HelpStatus BeginPictures(ConverterContext* context, const char* directory) {
    // Ends an earlier run first, so its list is not leaked and its temporary files go.
    EndPictures(context);
    PictureList* list = new (std::nothrow) PictureList();
    if (!list)
        return ReportNoMemory(context);
    snprintf(list->directory, sizeof list->directory, "%s", directory);
    // An empty directory means the files are to be kept.
    list->temporary = directory[0] != '\0';
    context->pictures = list;
    return kHelpOk;
}

void EndPictures(ConverterContext* context) {
    PictureList* list = context->pictures;
    if (!list)
        return;
    // The paths live in the list's pool, so the files must go before the list does. A file that
    // can't be removed is passed over.
    if (list->temporary)
        for (uint32_t i = 0; i < list->created.Count(); ++i)
            remove(list->names.At(list->created[i]));
    delete list;
    // Cleared so that a second call returns at once and PictureName finds no list.
    context->pictures = nullptr;
}

const char* PictureName(const ConverterContext* context, uint32_t number) {
    const PictureList* list = context->pictures;
    if (!list)
        return nullptr;
    for (uint32_t i = 0; i < list->entries.Count(); ++i)
        if (list->entries[i].number == number)
            return list->names.At(list->entries[i].name);
    return nullptr;
}
