#include "windows/items/item_commands.h"

int DispatchItemCommand(WindowSerialId, int32_t, const ItemRef&) { return 0; }

CountedList* BuildOperandList(const RcString&, int32_t, bool, uint32_t) { return nullptr; }

void ShowItemContextMenu(const RcString&, int32_t, WindowSerialId) {}
