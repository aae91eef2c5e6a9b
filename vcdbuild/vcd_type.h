// The kind of VideoCD a project builds. The values are those of the XML project's class and
// version, and of the INFO and ENTRIES identification tables indexed by them.
#pragma once

#include <cstdint>

enum class VcdType : std::int32_t {
    Invalid = 0,
    Vcd10 = 1,
    Vcd11 = 2,
    Vcd20 = 3,
    Svcd = 4,
    Hqvcd = 5,
};

constexpr std::int32_t ToInt(VcdType type) {
    return static_cast<std::int32_t>(type);
}

// The type a stored number names; Invalid for any number outside the table.
constexpr VcdType VcdTypeFromInt(std::int32_t value) {
    return value >= ToInt(VcdType::Vcd10) && value <= ToInt(VcdType::Hqvcd)
               ? static_cast<VcdType>(value)
               : VcdType::Invalid;
}
