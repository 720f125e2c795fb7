#pragma once

#include <string_view>

// Enabled flags of the 17 skinned buttons, by button index: '1' on, '0' off, '-' unchanged.
namespace ButtonColumns {
inline constexpr std::string_view kStart = "00010100001110001";
inline constexpr std::string_view kConnecting = "---0-------------";
inline constexpr std::string_view kConnect = "11101-1111---111-";
inline constexpr std::string_view kDisconnect = "00010-0000---000-";
} // namespace ButtonColumns
