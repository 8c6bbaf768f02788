#include "corvex/program/help_file_probe.h"

#include "corvex/reader/help_file.h"

namespace {

// A probe tells the user nothing: a file that fails is just no help file.
class SilentReport final : public HelpReport {
public:
    void Warning(const HelpMessage&) override {}
    void Fatal(const HelpMessage&) override {}
    void Progress(int, int) override {}
};

}  // namespace

bool ProbeHelpFile(const char* path, SystemTexts* texts) {
    SilentReport report;
    ConverterContext* context = nullptr;
    HelpStatus status = OpenHelpFile(path, kOpenProbe, &report, &context);
    bool opened = status == kHelpOk && context;
    if (opened) opened = ReadSystemTexts(context, texts) == kHelpOk;
    if (context) CloseHelpFile(context);
    return opened;
}
