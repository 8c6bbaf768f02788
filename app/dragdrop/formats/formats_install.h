#pragma once
// Registers the drag formats and connects the readers of dropped blocks.
void InstallDragFormats();
