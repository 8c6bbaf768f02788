/*
 * Forwards a window's by-id edit calls to the field itself, looking the control up anew on each
 * call, so nothing here holds a field that may have gone.
 */
#include "foundation/tasks/assert.h"
#include "ui/fields/edit_field.h"
#include "ui/window/window_base.h"
// Dialog code reaches its edit fields by id, as it does its buttons.

namespace {

// The cast is unchecked: the id must belong to an EditField. The assert covers just an id that
// finds no control.
EditField* EditFieldOf(const WindowBase& window, int32_t id) {
    Control* control = window.FindControlById(id);
    VEL_ASSERT(control);
    return static_cast<EditField*>(control);
}

}  // namespace

RcString WindowBase::GetEditTextById(int32_t id) const { return EditFieldOf(*this, id)->GetText(); }

void WindowBase::SetEditTextById(int32_t id, const RcString& text) { EditFieldOf(*this, id)->SetText(text, false); }

void WindowBase::DropIntoEditById(int32_t id, const DragItem& item) { EditFieldOf(*this, id)->SetFromDrop(item); }

int WindowBase::BrowseEditById(int32_t id) { return EditFieldOf(*this, id)->Browse(); }

int WindowBase::BrowseEditFromById(int32_t id, const RcString& start) {
    return EditFieldOf(*this, id)->BrowseFrom(start);
}

void WindowBase::SetEditBrowseKindById(int32_t id, int32_t kind) { EditFieldOf(*this, id)->SetBrowseKind(kind); }
