#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "operations/copy/copy_engine.h"
#include "operations/frame/copy_progress_report.h"
#include "operations/frame/progress_gate.h"
#include "ui/window/window_base.h"
// The progress window of copy and move: before the start it shows the texts
// that describe the run; once files go it shows the current file with two
// percentage bars, the file's and the whole run's. Its main button starts,
// pauses and continues, Cancel asks to stop. The copy engine reports into
// it as a CopyReporter, the archive codecs through g_ArchiveHooks while a
// member is extracted or added directly.

class FileSystem;

constexpr int32_t kCopyProgressCancelButton = 0;
constexpr int32_t kCopyProgressMainButton = 1;
constexpr int32_t kCopyProgressHelpContext = static_cast<int32_t>(0xdf004138u);

// The texts of the run, drawn in rows from the top until the first file;
// empty ones leave their row out.
struct CopyProgressTexts {
    const RcString* firstLine;
    const RcString* sourcesLine;
    const RcString* subdirectoriesLine;  // only shown with a sources line
    const RcString* targetLine;
    const RcString* sizeLine;
    const RcString* countLine;
};

struct CopyProgressFigures {
    uint32_t options;        // kCopyOption... bits of the run (move or copy)
    int32_t totalFiles;
    int64_t totalBytes;
    int64_t bytesDone;       // finished before the current source set
    // The engine's counter of the run, or null: the window then counts the
    // files it is shown itself.
    const int32_t* fileCounter;
    // The bytes of the files finished in the current source set (the
    // engine's CopyRun::bytesFinished), or null: the window then adds the
    // size of each file it was shown when the next one comes.
    const int64_t* bytesFinishedInSet;
};

class CopyProgressDialog final : public WindowBase, public CopyProgressReport, public CopyReporter {
public:
    // targetFs is not referenced (the driver holds it): while the window
    // waits its busy count is lowered once, so that it can be looked at.
    CopyProgressDialog(const CopyProgressFigures& figures, const CopyProgressTexts& texts, FileSystem* targetFs,
                       WindowBase* owner, const RcString& title, int32_t iconId);
    ~CopyProgressDialog() override;
    int OnEvent(const ControlEvent& event) override;

    void ShowFile(const RcString& source, const RcString& target) override;
    void ShowProgress(int64_t done, int64_t size) override;
    int CheckContinue() override;
    int AskContinueAfterError() override;

    // The bytes finished before the current source set, as the driver moves
    // on to the next one.
    void SetBytesDone(int64_t bytesDone) { bytesDone_ = bytesDone; }

    // What the bars show: 0 the file, 1 the whole run.
    struct BarState {
        int32_t left, top, right, bottom;  // inside the frame
        int32_t fill;                      // last painted column; left - 1 for none
        int32_t percentage;                // -1 before the first figure
    };
    BarState GetBar(int32_t bar) const { return bars_[bar]; }
    int32_t GetProgressState() const { return gate_.State(); }
    int32_t GetMainButtonLabel() const { return mainLabel_; }

private:
    class Port;
    friend class Port;

    bool IsMove() const;
    void ComputeBars();
    void DrawBarFrames();
    void ShowBar(int32_t bar, int32_t percentage);
    void ShowShortTitle(int32_t percentage);
    void SetMainLabel(int32_t textId);

    ProgressGate gate_;
    uint32_t options_;
    int32_t totalFiles_;
    int64_t totalBytes_;
    int64_t bytesDone_;
    const int32_t* fileCounter_;
    const int64_t* bytesFinishedInSet_;
    int32_t filesShown_;       // without the engine's counter
    int64_t bytesShown_;       // of the files before the current one, without the engine's figure
    int64_t currentSize_;      // of the current file, as last reported
    FileSystem* targetFs_;
    int32_t mainLabel_;
    int32_t place_[2];
    RcString title_;
    RcString sourcePath_;
    BarState bars_[2];
    bool framesDrawn_;
    int32_t shownTitlePercentage_;
};

// Makes the copy progress window the archive codecs' progress report.
void InstallCopyProgressDialog();
