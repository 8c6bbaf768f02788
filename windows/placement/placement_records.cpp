#include "windows/placement/placement_records.h"

PlacementRecord* MakePlacementRecord(WindowBase&) { return new PlacementRecord{}; }

PlacementRecord* MakePlacementRecord(const WindowDescription&, WindowBase&) { return new PlacementRecord{}; }

int ComparePlacementRects(const PlacementRecord*, const PlacementRecord*, int32_t) { return 0; }

void CollectFileWindowPlacements(SortedVector*) {}
