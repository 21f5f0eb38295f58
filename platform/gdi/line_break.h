// Where DrawText may break a line (layer-internal): after blanks, and between
// Japanese characters except before closing marks and after opening ones.
#pragma once

#include <string_view>

namespace pelko::gdi {

// True when a line may break between text[i - 1] and text[i].
bool CanBreakBefore(std::u16string_view text, size_t i);

}  // namespace pelko::gdi
