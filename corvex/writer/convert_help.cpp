/*
 * Runs one conversion from opening the help file to committing or discarding its output.
 * ConvertHelpFile opens the input, reserves output names, creates the project file and then has
 * WriteProject and WriteRtfFiles fill the outputs. WriteProject must come first, because it reads
 * the fonts, texts and windows that the RTF step takes from the shared Conversion. Whatever step
 * fails, the later ones are skipped while the clean-up still runs, and the outputs are kept only
 * if everything succeeded.
 */
#include "corvex/writer/convert_help.h"

#include <cstdio>

#include "corvex/pictures/help_pictures.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_file.h"
#include "corvex/reader/help_fonts.h"
#include "corvex/reader/help_keywords.h"
#include "corvex/reader/help_system.h"
#include "corvex/writer/help_project.h"
#include "corvex/writer/output_files.h"
#include "corvex/writer/output_names.h"
#include "corvex/writer/rtf_frame.h"
#include "corvex/writer/run_directory.h"
#include "corvex/writer/topic_writer.h"

namespace {

constexpr const char kTemplateName[] = "CORVEX.DOT";
constexpr const char kTemporaryName[] = "TEMP";

HelpStatus Fatal(HelpReport* report, HelpMessageId id, const char* name) {
    HelpMessage message = {id, 0, 0, name};
    report->Fatal(message);
    return kHelpFatal;
}

// Passes every message on and counts the warnings that say content of the
// help file is missing from the output, so that the run can say at its end
// that it lost some.
class LossCounter : public HelpReport {
public:
    explicit LossCounter(HelpReport* report) : report_(report) {}
    void Warning(const HelpMessage& message) override {
        if (IsLoss(message.id)) ++losses;
        report_->Warning(message);
    }
    void Fatal(const HelpMessage& message) override { report_->Fatal(message); }
    void Progress(int phase, int percent) override { report_->Progress(phase, percent); }
    void ReportAtEnd() {
        if (!losses) return;
        // This goes straight to the wrapped report, so the summary does not count itself as a
        // loss.
        HelpMessage message = {kMessageContentLost, static_cast<long>(losses), 0, nullptr};
        report_->Warning(message);
    }
    uint32_t losses = 0;

private:
    static bool IsLoss(HelpMessageId id) {
        switch (id) {
        case kMessageIllegalBitmapReference:
        case kMessageTableFormat:
        case kMessageUnknownRecordType:
        case kMessageCannotCreate:
        case kMessagePictureType:
        case kMessageRecordCut:
        case kMessageTopicsLost:
        case kMessageNoTopics:
        case kMessagePictureLost:
            return true;
        default:
            return false;
        }
    }

    HelpReport* report_;
};

// The state the steps share. The RTF setup holds pointers into it, so it has to stay in place
// until WriteTopics returns. ConvertHelpFile fills it by position, so a change in the order of
// members must be made there too.
struct Conversion {
    const ConvertRequest& request;
    ConverterContext* context;
    FILE* project;
    OutputNames names;
    FontTable fonts;
    SystemTexts texts;
    SecondaryWindows windows;
    char templatePath[kMaxOutputName];

    bool Option(uint32_t bit) const { return (request.options & bit) != 0; }
};

HelpStatus WriteProject(Conversion* run) {
    ConverterContext* context = run->context;
    bool forPrint = run->Option(kOptionForPrint);
    // The context table is loaded before the options and map sections, whose lines look up context
    // names. Printing output needs it only for page links.
    if ((!forPrint || run->Option(kOptionPageLinks)) && ReadContextTable(context) != kHelpOk) return kHelpFatal;
    if (WriteProjectOptions(context, run->project, forPrint, &run->windows) != kHelpOk) return kHelpFatal;
    if (WriteBitmapsSection(context, run->project) != kHelpOk) return kHelpFatal;
    if (!forPrint && (WriteBaggageSection(context, run->project) != kHelpOk ||
                      WriteMapSection(context, run->project) != kHelpOk))
        return kHelpFatal;
    if ((!forPrint || run->Option(kOptionIndex)) && ReadKeywords(context) != kHelpOk) return kHelpFatal;
    if (ReadFontTable(context, &run->fonts) != kHelpOk) return kHelpFatal;
    // The context gets its own copy of this setting, as code that is handed only the context
    // cannot reach the font table.
    context->newFontDescriptors = run->fonts.newDescriptors;
    return ReadSystemTexts(context, &run->texts);
}

const char* TemplatePath(Conversion* run) {
    // Option is true when one or more of the bits in the mask are set, so a single one of these
    // three is enough to need the template.
    if (!run->Option(kOptionPageLinks | kOptionToc | kOptionIndex)) return nullptr;
    snprintf(run->templatePath, sizeof run->templatePath, "%s%s", run->request.programDirectory, kTemplateName);
    return run->templatePath;
}

HelpStatus WriteRtfFiles(Conversion* run) {
    bool forPrint = run->Option(kOptionForPrint);
    if (!forPrint) fputs("\n[Files]\n", run->project);
    RtfFrame frame = {&run->fonts,
                      {run->request.paper, run->request.pageFooter, TemplatePath(run)},
                      forPrint,
                      run->texts.hasTitle ? run->texts.title : nullptr};
    TopicWriterSetup setup = {run->context, run->request.options, &run->names, run->project, frame,
                              &run->windows, run->request.topicTexts};
    BrowseGroups groups;
    // Re-compilation output names browse sequences, which a first pass
    // collects.
    if (run->Option(kOptionFirstPass) && WriteTopics(setup, &groups, false) != kHelpOk) return kHelpFatal;
    return WriteTopics(setup, &groups, true);
}

// Printing output puts its pictures into a private directory of the run,
// so they can neither meet a user's file nor stay behind; pictures for
// re-compilation are output files in the current directory.
HelpStatus BeginRunPictures(Conversion* run, char* temporary, uint32_t capacity) {
    // An empty path tells EndRunPictures that there is no directory to remove, which is the case
    // for re-compilation output.
    temporary[0] = '\0';
    if (run->Option(kOptionForPrint) && !MakeRunDirectory(run->request.temporaryParent, temporary, capacity))
        return Fatal(run->request.report, kMessageCannotWrite, kTemporaryName);
    return BeginPictures(run->context, temporary);
}

// Runs after a failed BeginRunPictures as well, so EndPictures can be called when BeginPictures
// was not. The pictures are ended before their directory is removed.
void EndRunPictures(Conversion* run, const char* temporary) {
    EndPictures(run->context);
    if (temporary[0]) RemoveRunDirectory(temporary);
}

}  // namespace

HelpStatus ConvertHelpFile(const ConvertRequest& request) {
    Conversion run = {request, nullptr, nullptr, {}, {}, {}, {}, {}};
    bool forPrint = run.Option(kOptionForPrint);
    bool split = run.Option(kOptionSplitRtf);
    MakeOutputNames(request.inputPath, split, forPrint, &run.names);
    LossCounter report(request.report);
    if (OpenHelpFile(run.names.input, request.options, &report, &run.context) != kHelpOk) return kHelpFatal;
    // OpenHelpFile can return kHelpOk without a context. It has then reported no fatal error, so
    // this is done here.
    if (!run.context) return Fatal(request.report, kMessageCannotOpen, request.inputPath);
    OutputFiles outputs;
    // The names of the RTF files and of the caller's report are taken before anything is
    // extracted, so that a baggage file with the same name gets another one.
    outputs.ReserveRtfNames(&run.names, split);
    outputs.ReserveName(request.reservedName);
    outputs.LimitBytes(request.outputLimit);
    run.context->outputs = &outputs;
    run.project = outputs.CreateOutput(run.names.project, true);
    if (!run.project) {
        CloseHelpFile(run.context);
        return Fatal(request.report, kMessageCannotCreate, run.names.project);
    }
    char temporary[kMaxOutputName];
    HelpStatus status = BeginRunPictures(&run, temporary, sizeof temporary);
    if (status == kHelpOk) status = WriteProject(&run);
    if (status == kHelpOk) status = WriteRtfFiles(&run);
    EndRunPictures(&run, temporary);
    CloseHelpFile(run.context);
    // The error flag has to be read before fclose ends the stream. fclose itself can fail too,
    // since it writes out what is still buffered, for instance on a full disk.
    bool projectWritten = !ferror(run.project);
    if (fclose(run.project) != 0) projectWritten = false;
    // The test of status keeps an earlier fatal error from being followed by a second report.
    if (status == kHelpOk && !projectWritten) status = Fatal(request.report, kMessageCannotWrite, run.names.project);
    const char* failed;
    if (status == kHelpOk && !outputs.Commit(&failed)) status = Fatal(request.report, kMessageCannotWrite, failed);
    // Also reached when Commit has just failed, so a partly committed run is discarded too.
    if (status != kHelpOk) outputs.Discard();
    if (status == kHelpOk) report.ReportAtEnd();
    return status;
}
