/*
 * Opens a search-result window from two strings and reports whether it opened. The found paths
 * become a list of directory records, which a window description carries to a separate task. The
 * caller yields until that task writes its outcome through the description's done flag.
 */
#include "tests/app/search_result_probe.h"

#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/file_name_string.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/search/found_directory.h"

namespace {

// The start directory first, then a record per found file's directory
// with the file's name, as the find builds them.
SortedVector* BuildFoundList(const std::string& startInner, const std::string& foundFiles) {
    SortedVector* list = NewFoundDirectoryList();
    FileNameString start;
    start.InitCStr(startInner.c_str(), kCaseUndecided);
    AddFoundDirectory(list, start);
    start.Release();
    size_t begin = 0;
    // For "a;b" begin goes 0, 2, 4 and the loop ends past size 3. An empty string passes once,
    // yields an empty piece that is skipped, and leaves just the start record.
    while (begin <= foundFiles.size()) {
        size_t end = foundFiles.find(';', begin);
        if (end == std::string::npos) end = foundFiles.size();
        const std::string file = foundFiles.substr(begin, end - begin);
        begin = end + 1;
        if (file.empty()) continue;
        FileNameString path;
        path.InitCStr(file.c_str(), kCaseUndecided);
        FileNameString directory = GetDirPartOfFileName(path);
        FileNameString name = GetNamePartOfFileName(path);
        AddFoundDirectory(list, directory)->AddName(name);
        name.Release();
        directory.Release();
        path.Release();
    }
    return list;
}

}  // namespace

std::string OpenSearchResultProbe(const std::string& startPath, const std::string& foundFiles) {
    const std::string::size_type colon = startPath.rfind(':');
    // Keeps what follows the last colon, so "C:\A" gives "\A"; a path without a colon gives an
    // empty start directory.
    const std::string startInner = colon == std::string::npos ? std::string() : startPath.substr(colon + 1);
    RcString path;
    path.InitCStr(startPath.c_str());
    auto* description = new WindowDescription(kSearchResultWindow, path, kNoWindowPosition, kNoWindowPosition, 0);
    path.Release();
    description->entries = BuildFoundList(startInner, foundFiles);
    description->entriesRelease = FreeFoundDirectoryList;
    description->resultText.AssignCStr(foundFiles.c_str());
    int32_t result = 0;
    // The flag points at a local, so this function must not return before the task has set it to
    // something other than 0.
    description->doneFlag = &result;
    CreateTask(OpenFileWindowTask, description, kTaskOrdinary);
    while (result == 0) YieldWaiting();
    return result == 1 ? "opened\n" : "failed\n";
}
