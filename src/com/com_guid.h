// GUIDs in their brace text form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "com/com_types.h"

namespace zal::com {

std::string guid_text(const GUID& g);
// Exactly the brace form (hex digits in any case); anything else is refused.
std::optional<GUID> parse_guid(std::string_view text);
std::optional<GUID> parse_guid(std::u16string_view text);

}  // namespace zal::com
