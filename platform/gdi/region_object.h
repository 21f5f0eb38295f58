// A region object behind an HRGN (layer-internal).
#pragma once

#include "gdi/object_table.h"
#include "gdi/region_data.h"

namespace pelko::gdi {

struct Region : Object {
  Region() : Object(8) {}
  RegionData data;
};

// The region of a handle; null with ERROR_INVALID_HANDLE.
inline std::shared_ptr<Region> FindRegion(HRGN handle) { return FindAs<Region>(handle, 8); }

HRGN NewRegion(RegionData data);

}  // namespace pelko::gdi
