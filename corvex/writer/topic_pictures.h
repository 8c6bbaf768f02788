#pragma once
// The pictures a topic names, as the topic writer sees them: a list of
// picture files by number, pictures that come in a topic's own data, and
// for printing the picture itself embedded in the RTF. Picture extraction
// provides the real list (ExtractedPictures); InternalPictureNames names
// the help file's "|bm" pictures without writing them, for tests of the
// writer alone.

#include <cstdint>

#include "corvex/reader/help_file.h"
#include "corvex/writer/output_names.h"
#include "corvex/writer/rtf_output.h"

// A picture file's name is an internal name of up to 59 characters with a
// picture index and an extension.
constexpr uint32_t kMaxPictureName = kMaxOutputName;

class TopicPictures {
public:
    // The file name of picture `number`; false when the list has none.
    virtual bool Name(uint32_t number, char* out, uint32_t capacity) = 0;
    // A picture in a topic's own data, extracted in the real pass and added
    // to the list; its number, or -1 when it was not added.
    virtual long AddEmbedded(const uint8_t* data, uint32_t size, bool realPass) = 0;
    // The picture as an RTF \pict group for printing; false when it is not
    // available (the reference is written instead).
    virtual bool Embed(RtfOutput* out, const char* name) = 0;

protected:
    ~TopicPictures() = default;
};

class InternalPictureNames : public TopicPictures {
public:
    explicit InternalPictureNames(const ConverterContext* context);
    bool Name(uint32_t number, char* out, uint32_t capacity) override;
    long AddEmbedded(const uint8_t* data, uint32_t size, bool realPass) override;
    bool Embed(RtfOutput* out, const char* name) override;

private:
    uint32_t count_ = 0;     // "|bm0" .. "|bmN-1"
    uint32_t embedded_ = 0;  // pictures that came in topic data
};

// "\{bmA NAME\}" ("bmAwd" for a picture of the topic's own data) with A
// the alignment 'c', 'l' or 'r'; for printing, a picture file that is not
// a hotspot picture (".S..") is embedded when the list can.
void WritePictureReference(TopicPictures* pictures, RtfOutput* out, bool forPrint, const char* name, char alignment,
                           bool fromTopicData);
