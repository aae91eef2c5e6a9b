/*
 * A fixed table maps each MMC profile to the engine's disc type code and its erasable and
 * overwritable flags. The HD DVD profiles are matched by a range check instead of table rows. Any
 * other profile, including -1, gets kDiscTypeNone with both flags false.
 */
#include "engines/dvd/dvd_disc_types.h"

namespace engines {

namespace {

// One table entry: the profile number and the facts it yields.
struct ProfileRow {
    int profile;
    DvdProfileFacts facts;
};

// MMC profile -> the engine's disc type code.
constexpr ProfileRow kProfiles[] = {
    {0x08, {kDiscTypeCdRom, false, false}},      {0x09, {kDiscTypeCdR, false, false}},
    {0x0A, {kDiscTypeCdRw, true, false}},        {0x10, {kDiscTypeDvdRom, false, false}},
    {0x11, {kDiscTypeDvdR, false, false}},       {0x12, {kDiscTypeDvdRam, true, true}},
    {0x13, {kDiscTypeDvdRw, true, false}},       {0x14, {kDiscTypeDvdRw, true, false}},
    {0x15, {kDiscTypeDvdR, false, false}},       {0x16, {kDiscTypeDvdR, false, false}},
    {0x17, {kDiscTypeDvdRw, true, false}},       {0x1A, {kDiscTypeDvdPlusRw, true, true}},
    {0x1B, {kDiscTypeDvdPlusR, false, false}},   {0x2A, {kDiscTypeDvdPlusRw, true, true}},
    {0x2B, {kDiscTypeDvdPlusRDl, false, false}}, {0x40, {kDiscTypeBdRom, false, false}},
    {0x41, {kDiscTypeBdR, false, false}},        {0x42, {kDiscTypeBdR, false, false}},
    {0x43, {kDiscTypeBdRe, true, true}},
};

} // namespace

// A linear search over the table. For example, 0x2B gives kDiscTypeDvdPlusRDl, not erasable, while
// 0x55 misses the table and falls into the HD DVD range.
DvdProfileFacts FactsOfProfile(int profile) {
    for (const ProfileRow& row : kProfiles)
        if (row.profile == profile) return row.facts;
    if (profile >= 0x50 && profile <= 0x5A) return {kDiscTypeHdDvd, false, false};
    return {};
}

// 0x13, DVD-RW in Restricted Overwrite mode, is left out, as are the DVD-RW DL profile 0x17 and
// every other profile.
bool AllowsTestWrite(int profile) {
    return profile == 0x11 || profile == 0x14 || profile == 0x15 || profile == 0x16;
}

} // namespace engines
