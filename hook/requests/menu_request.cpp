/*
 * Carries a context-menu verb to the taskbar's process. The sender computes the request's size,
 * has FillMenuRequest write it into the handed-over mapping and posts the size negated beside the
 * handle. The receiver maps the declared bytes, copies them, lets the mapping go, and only then
 * parses the copy and runs the verb.
 */
#include "hook/requests/menu_request.h"

#include <cstring>
#include <vector>

#include "hook/taskbar/context_verb.h"
#include "hook/requests/received_mapping.h"
#include "hook/requests/shell_requests.h"
#include "hook/requests/taskbar_handover.h"

namespace {

struct MenuRequestSource {
    int32_t csidl;
    const char* verb;
    size_t verbLength;
    const char* items;
    int32_t itemsLength;
};

void FillMenuRequest(uint8_t* view, const void* context) {
    const auto* source = static_cast<const MenuRequestSource*>(context);
    WriteShellMenuRequest(view, source->csidl, source->verb, source->verbLength, source->items, source->itemsLength);
}

}  // namespace

void PostShellMenuRequest(int32_t csidl, const char* verb, const char* items, int32_t itemsLength) {
    if (!verb || !items) return;
    const MenuRequestSource source = {csidl, verb, std::strlen(verb), items, itemsLength};
    const int32_t bytes = ShellMenuRequestBytes(source.verbLength, itemsLength);
    if (!bytes) return;
    HANDLE handedOver = HandOverToTaskbar(uint32_t(bytes), FillMenuRequest, &source);
    // The minus sign marks a menu request: the verb "open" with 10 item bytes takes 4 + 4 + 1 + 10
    // = 19 bytes and is posted as -19.
    if (handedOver) PostToTaskbar(-bytes, handedOver);
}

void ReadShellMenuRequest(HANDLE mapping, int64_t declaredBytes) {
    std::vector<uint8_t> copy;
    {
        ReceivedMapping received(mapping);
        // No view exists yet, so UINT64_MAX leaves only the declared bounds to test; Map compares
        // the real view itself.
        const bool sizeInBounds = CheckMenuRequestSize(declaredBytes, UINT64_MAX) == kRequestAccepted;
        const uint8_t* view = received.Map(sizeInBounds ? uint64_t(declaredBytes) : 0);
        if (!view) return;
        // The sender can still write its mapping: the checks read the copy.
        copy.assign(view, view + declaredBytes);
    }
    // The parts point into copy, which therefore has to outlive the verb's run.
    ShellMenuRequestParts parts;
    if (ParseShellMenuRequest(copy.data(), int32_t(copy.size()), &parts) != kRequestAccepted) return;
    RunShellContextVerb(parts);
}
