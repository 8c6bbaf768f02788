// Extracts pictures as a conversion does, in OUTDIR, and prints what it did
// as JSON lines for picture_check.py: the messages, each picture file's
// written name, the context names its hotspots taught, and pictures.rtf
// with every remembered picture written by WritePictureReference
// (embedded for printing). Ends with 2, or 1 after a
// fatal error.
//
//   picture_tool help OPTIONS FILE.hlp OUTDIR   every "bm" file of a help file
//   picture_tool data OPTIONS FILE OUTDIR       FILE as a topic's own picture

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corvex/pictures/help_pictures.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_source.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/output_names.h"
#include "tests/corvex/json_report.h"

namespace {

constexpr int kExitConverted = 2;
constexpr int kExitFatal = 1;
// An empty help file's worth of a context: the data mode has no help file.
constexpr uint8_t kNoHelpFile[] = {0};

void PrintName(const char* key, const char* value) {
    printf("{\"%s\": ", key);
    PrintText(value);
    printf("}\n");
}

HelpStatus ExtractAll(ConverterContext* context) {
    for (uint32_t i = 0; i < context->files.Count(); ++i) {
        const InternalFile& file = context->files[i];
        const char* plain = file.name[0] == '|' ? file.name + 1 : file.name;
        if (strncmp(plain, "bm", 2) != 0)
            continue;
        char name[kMaxOutputName];
        if (ExtractPictureFile(context, &file, name, sizeof name) != kHelpOk)
            return kHelpFatal;
        printf("{\"internal\": ");
        PrintText(file.name);
        printf(", \"name\": ");
        PrintText(name);
        printf("}\n");
    }
    return kHelpOk;
}

HelpStatus ExtractData(ConverterContext* context, const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file)
        return kHelpFatal;
    std::vector<uint8_t> data;
    int c;
    while ((c = fgetc(file)) != EOF)
        data.push_back(static_cast<uint8_t>(c));
    fclose(file);
    uint32_t number;
    if (ExtractTopicPicture(context, data.data(), static_cast<uint32_t>(data.size()), &number) != kHelpOk)
        return kHelpFatal;
    const char* name = PictureName(context, number);
    PrintName("name", name ? name : "");
    return kHelpOk;
}

void PrintKnownNames(ConverterContext* context) {
    if (!context->contexts)
        return;
    for (uint32_t i = 0; i < context->contexts->known.Count(); ++i)
        PrintName("known", context->contexts->names.At(context->contexts->known[i].name));
}

bool WriteReferences(ConverterContext* context) {
    FILE* file = fopen("pictures.rtf", "wb");
    if (!file)
        return false;
    RtfOutput out(file);
    out.Raw("{\\rtf1\\ansi\n");
    for (uint32_t number = 0; number < 1000; ++number) {
        const char* name = PictureName(context, number);
        if (!name)
            continue;
        out.Raw("{\\pard ");
        WritePictureReference(context, &out, name, kPictureAsCharacter, false);
        out.Raw("\\par}\n");
    }
    out.Raw("}\n");
    return fclose(file) == 0 && !out.Failed();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (strcmp(argv[1], "help") != 0 && strcmp(argv[1], "data") != 0)) {
        fprintf(stderr, "usage: picture_tool help|data OPTIONS FILE OUTDIR\n");
        return kExitFatal;
    }
    uint32_t options = static_cast<uint32_t>(strtoul(argv[2], nullptr, 16));
    bool help = strcmp(argv[1], "help") == 0;
    char path[4096];
    if (!realpath(argv[3], path) || chdir(argv[4]) != 0) {
        perror(argv[3]);
        return kExitFatal;
    }
    PrintingReport report;
    ConverterContext* context = nullptr;
    HelpStatus status = kHelpOk;
    if (help) {
        status = OpenHelpFile(path, options, &report, &context);
    } else {
        context = new ConverterContext();
        context->options = options;
        context->report = &report;
        context->source = new MemoryHelpSource(kNoHelpFile, sizeof kNoHelpFile);
        context->ownsSource = true;
    }
    if (status != kHelpOk || !context)
        return kExitFatal;
    status = BeginPictures(context, "");
    if (status == kHelpOk)
        status = help ? ExtractAll(context) : ExtractData(context, path);
    if (status == kHelpOk) {
        PrintKnownNames(context);
        if (!WriteReferences(context))
            status = kHelpFatal;
    }
    EndPictures(context);
    CloseHelpFile(context);
    return status == kHelpOk ? kExitConverted : kExitFatal;
}
