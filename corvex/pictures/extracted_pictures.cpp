/*
 * Lets the topic writer look up picture names and extract a topic's own pictures; after one failed
 * extraction, AddEmbedded refuses all further ones.
 */
#include "corvex/pictures/extracted_pictures.h"

#include <cstdio>

bool ExtractedPictures::Name(uint32_t number, char* out, uint32_t capacity) {
    const char* name = PictureName(context_, number);
    if (!name)
        return false;
    snprintf(out, capacity, "%s", name);
    return true;
}

long ExtractedPictures::AddEmbedded(const uint8_t* data, uint32_t size, bool realPass) {
    // The first pass only collects browse sequences: nothing is written.
    if (!realPass || failed_)
        return -1;
    uint32_t number;
    if (ExtractTopicPicture(context_, data, size, &number) != kHelpOk) {
        failed_ = true;
        return -1;
    }
    // UINT32_MAX means success without a file, so failed_ stays unset.
    return number == UINT32_MAX ? -1 : static_cast<long>(number);
}
