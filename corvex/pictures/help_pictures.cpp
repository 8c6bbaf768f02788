/*
 * Answers the picture calls without writing anything: the status calls return kHelpOk, a file name
 * comes back empty, a topic picture's number is UINT32_MAX, and PictureName gives null.
 */
#include "corvex/pictures/help_pictures.h"

HelpStatus BeginPictures(ConverterContext*, const char*) { return kHelpOk; }
void EndPictures(ConverterContext*) {}
HelpStatus ExtractPictureFile(ConverterContext*, const InternalFile*, char* name, uint32_t capacity) {
    if (capacity) name[0] = '\0';
    return kHelpOk;
}
HelpStatus ExtractTopicPicture(ConverterContext*, const uint8_t*, uint32_t, uint32_t* number) {
    *number = UINT32_MAX;
    return kHelpOk;
}
const char* PictureName(const ConverterContext*, uint32_t) { return nullptr; }
HelpStatus WritePictureReference(ConverterContext*, RtfOutput*, const char*, char, bool) { return kHelpOk; }
