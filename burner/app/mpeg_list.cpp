/*
 * Keeps the MPEG list's rows, totals and selection without a widget, and formats the texts each
 * row shows. AddRowVcd and AddRowDvd build the five texts and pass the row to Append, which
 * updates the byte total and the file count. Two indices are kept: m_nSelected is the current row
 * and listSelection_ is the control's selection. SelectCurrent copies the current row into the
 * selection, while removing and moving act on the selection and then make the result current.
 * DvdFormatRefusal compares a new file's format with the first known format in the list.
 */
#include "burner/app/mpeg_list.h"

#include "burner/app/burner_startup.h"
#include "burner/app/format_duration.h"
#include "support/string_format.h"
#include "support/translate.h"

#include <climits>
#include <cstdio>
#include <utility>

namespace {

// A megabyte here is 2^20 bytes; the size texts, the totals and TotalMegabytes all divide by this.
constexpr double kBytesPerMb = 1048576.0;

} // namespace

std::vector<MpegListColumn> MpegListColumns(int discMode) {
    return {{PELLAM_TR_NOOP("Pellam", " MPEG Files"), 320},
            {PELLAM_TR_NOOP("Pellam", " Size(MB)"), 60},
            {PELLAM_TR_NOOP("Pellam", " Solution"), 90},
            {PELLAM_TR_NOOP("Pellam", " Framerate"), 100},
            {discMode == DISC_DVD ? PELLAM_TR_NOOP("Pellam", " Duration")
                                  : PELLAM_TR_NOOP("Pellam", " Bitrate"),
             80}};
}

// For example, 1572864 bytes is 1.5 MB and gives "1.5".
std::string FormatSizeMb(std::int64_t sizeBytes) {
    return support::StringPrintf("%.1lf", static_cast<double>(sizeBytes) / kBytesPerMb);
}
std::string FormatPictureSize(int width, int height) {
    return support::StringPrintf("%iX%i", width, height);
}
std::string FormatFrameRate(double frameRate) {
    return support::StringPrintf("%.2lffps", frameRate);
}
// Integer division truncates: 1152000 bit/s gives "1125Kbits/s".
std::string FormatBitRate(int bitRate) {
    return support::StringPrintf("%dKbits/s", bitRate / 1024);
}
// For example, 3 files of 3145728 bytes in all give " 3 file(s), Size: 3.0MB".
std::string FormatTotals(int fileCount, double totalBytes) {
    return support::TrFill(
        PELLAM_TR_NOOP("Pellam", " %1 file(s), Size: %2MB"),
        {std::to_string(fileCount), support::StringPrintf("%.1lf", totalBytes / kBytesPerMb)});
}

// The count is taken from the vector's size rather than incremented, so it cannot drift from
// rows_. SelectCurrent puts the selection back on the current row, so appending a row does not
// move the selection.
void CMpegList::Append(MpegFileEntry entry) {
    m_dTotalBytes += static_cast<double>(entry.sizeBytes);
    rows_.push_back(std::move(entry));
    m_nFileCount = static_cast<int>(rows_.size());
    SelectCurrent();
}

void CMpegList::AddRowVcd(const std::string& path, int width, int height, int bitRate,
                          double frameRate, std::int64_t sizeBytes) {
    MpegFileEntry e;
    e.text[0] = path;
    e.text[1] = FormatSizeMb(sizeBytes);
    e.text[2] = FormatPictureSize(width, height);
    e.text[3] = FormatFrameRate(frameRate);
    e.text[4] = FormatBitRate(bitRate);
    e.sizeBytes = sizeBytes;
    Append(std::move(e));
}

void CMpegList::AddRowDvd(const std::string& path, std::int64_t sizeBytes, int width, int height,
                          double frameRate, double durationSeconds,
                          const engines::DvdFormat& format) {
    MpegFileEntry e;
    e.format = format;
    e.text[0] = path;
    e.text[1] = FormatSizeMb(sizeBytes);
    e.text[2] = FormatPictureSize(width, height);
    e.text[3] = FormatFrameRate(frameRate);
    e.text[4] = FormatDuration(durationSeconds);
    e.sizeBytes = sizeBytes;
    Append(std::move(e));
}

// A row out of range is stored as -1, so later ValidRow checks read it as no selection.
void CMpegList::SetListSelection(int row) {
    listSelection_ = ValidRow(row) ? row : -1;
}

void CMpegList::SelectCurrent() {
    if (ValidRow(m_nSelected)) listSelection_ = m_nSelected;
}

// This needs both a current row and a valid control selection, and the row removed is the selected
// one. Example: with rows 0 to 3 and row 2 selected, row 1 becomes current. Removing row 0 leaves
// -1, which becomes 0 while rows remain. An emptied list keeps -1.
bool CMpegList::RemoveSelected() {
    if (m_nSelected == -1 || !ValidRow(listSelection_)) return false;
    m_nSelected = listSelection_;
    m_dTotalBytes -= static_cast<double>(rows_[m_nSelected].sizeBytes);
    rows_.erase(rows_.begin() + m_nSelected);
    m_nFileCount = static_cast<int>(rows_.size());
    // Whole byte counts add and subtract exactly below 2^53; an emptied list reads 0 regardless.
    if (rows_.empty()) m_dTotalBytes = 0;
    // The selection is cleared so that SelectCurrent below sets it only when a current row exists.
    listSelection_ = -1;
    --m_nSelected;
    if (m_nSelected == -1 && !rows_.empty()) m_nSelected = 0;
    SelectCurrent();
    return true;
}

// All four pieces of state are reset together; the total is set to 0 directly instead of being
// subtracted down.
void CMpegList::RemoveAll() {
    rows_.clear();
    listSelection_ = -1;
    m_nSelected = -1;
    m_nFileCount = 0;
    m_dTotalBytes = 0;
}

// Both indices are checked against the size before the erase, so `to` is at most the new size and
// the insert stays in range. The moved row becomes current and selected.
bool CMpegList::Move(int from, int to) {
    if (!ValidRow(from) || !ValidRow(to)) return false;
    MpegFileEntry entry = std::move(rows_[from]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(entry));
    m_nSelected = to;
    SelectCurrent();
    return true;
}

// The guard tests the current row, but the move acts on the control's selection; Move refuses when
// the selection is -1 or 0.
bool CMpegList::MoveUp() {
    if (m_nSelected == -1 || m_nSelected == 0) return false;
    return Move(listSelection_, listSelection_ - 1);
}

bool CMpegList::MoveDown() {
    if (m_nSelected == -1 || m_nSelected >= static_cast<int>(rows_.size()) - 1) return false;
    return Move(listSelection_, listSelection_ + 1);
}

// When the click leaves no valid selection, the current row is kept and SelectCurrent selects it
// again.
void CMpegList::OnClick() {
    if (ValidRow(listSelection_)) m_nSelected = listSelection_;
    SelectCurrent();
}

// Everything starts enabled. Without a valid selection only Remove All can stay enabled. With a
// single row selected, it is both the first and the last row, so both moves are greyed.
MpegListMenuState CMpegList::MenuState() const {
    MpegListMenuState s;
    if (!ValidRow(listSelection_)) {
        s.play = s.remove = s.moveUp = s.moveDown = false;
    } else {
        if (listSelection_ == static_cast<int>(rows_.size()) - 1) s.moveDown = false;
        if (listSelection_ == 0) s.moveUp = false;
    }
    if (rows_.empty()) s.play = s.remove = s.removeAll = false;
    return s;
}

std::vector<std::string> CMpegList::GetListPaths() const {
    std::vector<std::string> paths;
    paths.reserve(rows_.size());
    for (const MpegFileEntry& row : rows_)
        paths.push_back(row.Path());
    return paths;
}

// The value is clamped to 0 .. INT_MAX, then truncated: 3.9 MB gives 3.
int CMpegList::TotalMegabytes() const {
    double mb = m_dTotalBytes / kBytesPerMb;
    if (mb <= 0) return 0;
    if (mb >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(mb);
}

// Rows with an unknown format, such as those added without one, are skipped; the first known row
// decides.
engines::DvdFormat CMpegList::DvdListFormat() const {
    for (const MpegFileEntry& row : rows_)
        if (row.format.Known()) return row.format;
    return {};
}

// This returns empty when either format is unknown, since there is nothing to compare. The checks
// run in order: TV system, aspect, number of audio streams, then each stream; the first mismatch
// is the message.
std::string CMpegList::DvdFormatRefusal(const engines::DvdFormat& format) const {
    const engines::DvdFormat listed = DvdListFormat();
    if (!format.Known() || !listed.Known()) return "";
    using engines::AspectName;
    using engines::TvSystemName;
    if (format.tv != listed.tv)
        return support::TrFill(PELLAM_TR_NOOP("Pellam", "The file is %1 video, but the list holds "
                                                        "%2 files; one DVD takes one TV system."),
                               {TvSystemName(format.tv), TvSystemName(listed.tv)});
    if (format.aspect != listed.aspect)
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The file is %1 video, but the list holds %2 files; one DVD "
                                     "takes one display aspect."),
            {AspectName(format.aspect), AspectName(listed.aspect)});
    // The singular wording is used only when n is 1.
    const auto streams = [](std::size_t n) {
        return support::TrFill(n == 1 ? PELLAM_TR_NOOP("Pellam", "%1 audio stream")
                                      : PELLAM_TR_NOOP("Pellam", "%1 audio streams"),
                               {std::to_string(n)});
    };
    if (format.audio.size() != listed.audio.size())
        return support::TrFill(
            PELLAM_TR_NOOP("Pellam", "The file has %1, but the list's files have %2; every file of "
                                     "a DVD needs the same audio streams."),
            {streams(format.audio.size()), streams(listed.audio.size())});
    // Stream numbers in the message count from 1 (i + 1).
    for (std::size_t i = 0; i < format.audio.size(); ++i)
        if (!(format.audio[i] == listed.audio[i]))
            return support::TrFill(
                PELLAM_TR_NOOP("Pellam", "The file's audio stream %1 is %2, but the list's files "
                                         "have %3 there; every file of a DVD needs the same audio "
                                         "streams."),
                {std::to_string(i + 1), AudioFormatText(format.audio[i]),
                 AudioFormatText(listed.audio[i])});
    return "";
}
