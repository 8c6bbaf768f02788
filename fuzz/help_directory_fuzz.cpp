// Opens arbitrary bytes as a whole help file and reads every table the
// converter asks for: directory, fonts, |SYSTEM texts, phrases, contexts with
// their names, the map, |TOMAP and the keywords of each context's topic.
// A fatal error must end the run cleanly; any crash, sanitizer report,
// abort or endless walk is a finding.
#include "tests/corvex/help_file_image.h"

#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_fonts.h"
#include "corvex/reader/help_keywords.h"
#include "corvex/reader/help_source.h"
#include "corvex/reader/help_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzHelpReport report;
    ConverterContext* context;
    HelpStatus status = OpenHelpSource(new MemoryHelpSource(data, size), true, 0, &report, &context);
    if (status != kHelpOk || !context)
        return 0;
    SystemTexts texts;
    FontTable fonts;
    if (ReadFontTable(context, &fonts) == kHelpOk) {
        for (uint32_t i = 0; i < fonts.fonts.Count(); ++i)
            if (strlen(FontFaceName(fonts, fonts.fonts[i])) > kMaxFaceName)
                abort();
    }
    if (!report.fatal && ReadSystemTexts(context, &texts) == kHelpOk && ReadContextTable(context) == kHelpOk &&
        ReadContextMap(context) == kHelpOk && ReadTopicMap(context) == kHelpOk && ReadKeywords(context) == kHelpOk) {
        ContextTables* tables = context->contexts;
        static char words[kMaxTopicKeywords + 1];
        for (uint32_t i = 0; i < tables->contexts.Count() && i < 64; ++i) {
            char name[kMaxContextName + 1];
            ContextNameForHash(context, tables->contexts[i].hash, name);
            if (ContextHash(name) != tables->contexts[i].hash && name[0] != '0')
                abort();
            GetTopicKeywords(context, tables->contexts[i].topicOffset, words, sizeof words);
            if (strlen(words) > kMaxTopicKeywords)
                abort();
        }
        char name[kMaxContextName + 1];
        TopicNumberName(context, 0, name);
    }
    CloseHelpFile(context);
    return 0;
}
