#pragma once
#include <cstdint>
#include <string>
#include <vector>
// Small changes that the host checks ask the running program to make
// through its own file-system layer, the way its operations make them, so
// that the listings (and the windows that show them) follow at once and
// containers are written back when the program lets them go.
//
//   mkdir  PATH           a directory
//   write  PATH TEXT      a file holding the text (created or replaced)
//   rename PATH NAME      the entry gets the new name in its directory
//   delete PATH           a file, or an empty directory
//   release PATH          taken away for a while, as a delete or a format
//                         takes it: the windows showing it save their state
//                         (events "saved SECTION type T dialog SERIAL")
//   restore PATH SECTION  the window saved in the section comes back
//
// PATH is a composite path (T:\A.ZIP:\NEW.TXT). Runs inside a task. While
// the change is made, the listing of the entry's directory is watched as a
// window watches it: the result names the events it heard and the entries
// it lists afterwards.

constexpr int32_t kProbeChangeRefused = -1;

struct ProbeChangeResult {
    // The task error the change left: 0 when it was made; an unknown change
    // or an unusable path gives kProbeChangeRefused.
    int32_t error = 0;
    // "added NAME", "removed NAME", "changed NAME", "renamed OLD NEW", in
    // the order they came.
    std::vector<std::string> events;
    // The names of the directory's entries afterwards, in listing order
    // (placeholders left out); empty when the directory had no listing.
    std::vector<std::string> listed;
};

ProbeChangeResult ApplyProbeChange(const std::string& change, const std::string& path,
                                   const std::string& argument);
