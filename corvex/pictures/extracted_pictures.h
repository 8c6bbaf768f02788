#pragma once
// The topic writer's picture list over the pictures a run extracted: names
// by number, a topic's own pictures extracted in the real pass, and the
// embedding for printing. A damaged picture in a topic is a fatal error
// the list keeps until the driver asks, as the topic writer's interface
// has no status for it.

#include "corvex/pictures/help_pictures.h"
#include "corvex/writer/topic_pictures.h"

class ExtractedPictures : public TopicPictures {
public:
    explicit ExtractedPictures(ConverterContext* context) : context_(context) {}
    bool Name(uint32_t number, char* out, uint32_t capacity) override;
    long AddEmbedded(const uint8_t* data, uint32_t size, bool realPass) override;
    bool Embed(RtfOutput* out, const char* name) override { return EmbedPicture(context_, out, name); }
    // True once extracting a topic's picture ended in a fatal error.
    bool Failed() const { return failed_; }

private:
    ConverterContext* context_;
    bool failed_ = false;
};
