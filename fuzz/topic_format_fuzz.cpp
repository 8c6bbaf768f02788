// Writes arbitrary format and text parts as a paragraph or a table row. The
// first byte chooses: bit 0 a table row, bit 1 Jumps, bit 2 printing, bit 3
// wide font descriptors, bit 4 page links; then the format part's 16-bit
// length, the format part, and the text part. The writers must stay inside
// both parts and never lose track of the open hotspot. It runs as the first
// pass, which writes no picture files.
#include <cstdio>
#include <cstdlib>

#include "corvex/reader/help_contexts.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/help_project.h"
#include "corvex/writer/rtf_tables.h"
#include "corvex/pictures/help_pictures.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr uint8_t kChooseTable = 1;
constexpr uint8_t kChooseJumps = 2;
constexpr uint8_t kChoosePrint = 4;
constexpr uint8_t kChooseWideFonts = 8;
constexpr uint8_t kChoosePageLinks = 16;

class QuietReport : public HelpReport {
public:
    void Warning(const HelpMessage&) override {}
    void Fatal(const HelpMessage&) override { abort(); }
    void Progress(int, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    uint8_t choice = data[0];
    uint32_t formatSize = ReadLe16(data + 1);
    data += 3;
    size -= 3;
    if (formatSize > size)
        formatSize = static_cast<uint32_t>(size);
    static FILE* sink = fopen("/dev/null", "wb");
    QuietReport report;
    ConverterContext context;
    context.report = &report;
    context.newFontDescriptors = (choice & kChooseWideFonts) != 0;
    uint32_t options = ((choice & kChooseJumps) ? kOptionJumps : 0) | ((choice & kChoosePrint) ? kOptionForPrint : 0) |
                       ((choice & kChoosePageLinks) ? kOptionPageLinks : 0);
    context.options = options;
    FontTable fonts;
    fonts.fonts.Append(FontDescriptor{kFontUnderline, 20, kFamilySwiss, 0, {0, 0, 0}, {255, 255, 255}});
    SecondaryWindows windows;
    windows.names.Append(windows.pool.Add("second", 6));
    RtfOutput out(sink);
    TopicPass pass;
    pass.context = &context;
    pass.options = options;
    // The real pass would write a topic's own pictures as files.
    pass.realPass = false;
    pass.out = &out;
    pass.fonts = &fonts;
    pass.windows = &windows;
    pass.pageRef[0] = '\0';
    ByteCursor format = {data, formatSize};
    TextCursor text = {reinterpret_cast<const char*>(data + formatSize), static_cast<uint32_t>(size - formatSize)};
    uint32_t textSize = text.left;
    if (choice & kChooseTable)
        WriteTableRow(&pass, &text, &format, false);
    else
        WriteParagraph(&pass, &text, &format, false, false);
    if (format.left > formatSize || text.left > textSize || (!pass.hotspotOpen && pass.target.Length()))
        abort();
    FreeContextTables(&context);
    return 0;
}
