// Reads arbitrary bytes as |SYSTEM: the version test, the records and the
// texts taken from them must stay inside the file.
#include "tests/corvex/help_file_image.h"

#include "corvex/reader/help_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HelpImagePart part = {"|SYSTEM", data, size};
    FuzzHelpFile file(&part, 1);
    ConverterContext* context = file.context;
    if (!context)
        return 0;
    SystemTexts texts;
    SystemRecords records;
    if (ReadSystemTexts(context, &texts) == kHelpOk && ReadSystemRecords(context, &records) == kHelpOk) {
        for (uint32_t i = 0; i < records.records.Count(); ++i) {
            char text[64];
            SystemRecordText(records, records.records[i], text, sizeof text);
            if (strlen(text) >= sizeof text)
                abort();
        }
    }
    return 0;
}
