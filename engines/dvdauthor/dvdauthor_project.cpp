/*
 * Decides which segments begin a source file and which paths dvdauthor can read as files, then
 * builds the XML control file from a DvdauthorProject. The caller fills vobs and chapterAt using
 * the first two functions, then calls MakeDvdauthorXml once.
 */
#include "engines/dvdauthor/dvdauthor_project.h"

#include "support/xml_escape.h"

#include <cstdint>

namespace engines {

bool StartsSourceFile(const std::string& segmentPath) {
    std::size_t slash = segmentPath.rfind('/');
    std::string name = slash == std::string::npos ? segmentPath : segmentPath.substr(slash + 1);
    const std::string ext = ".mpg";
    // A name that is not .mpg, or is only ".mpg", counts as the start of a source file.
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return true;
    std::string stem = name.substr(0, name.size() - ext.size());
    std::size_t underscore = stem.rfind('_');
    if (underscore == std::string::npos || underscore + 1 == stem.size()) return true;
    std::string digits = stem.substr(underscore + 1);
    // Nine digits always fit a long, so stol cannot overflow. Longer or non-digit suffixes start a
    // file. Example: clip_12.mpg gives 12, not a start; clip_1.mpg and clip_0.mpg are starts.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return true;
    return std::stol(digits) <= 1;
}

bool IsPlainVobPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    char last = path.back();
    if (last == '|' || last == ' ' || last == '\t') return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    // Valid UTF-8 of characters XML can carry.
    return support::XmlEscape(path).has_value();
}

std::optional<std::string> MakeDvdauthorXml(const DvdauthorProject& project) {
    const char* format = project.pal ? "pal" : "ntsc";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The format on the root element gives the menu manager its video format.
    xml += std::string("<dvdauthor format=\"") + format + "\">\n";
    xml += "  <vmgm />\n";
    xml += "  <titleset>\n";
    xml += "    <titles>\n";
    xml += std::string("      <video format=\"") + format + "\" aspect=\"" +
           (project.wide ? "16:9" : "4:3") + "\"";
    // Only a 16:9 title gets a widescreen attribute. With letterBox, nopanscan leaves letterboxing
    // as the only 4:3 mode; without it, noletterbox leaves pan and scan.
    if (project.wide)
        xml += project.letterBox ? " widescreen=\"nopanscan\"" : " widescreen=\"noletterbox\"";
    xml += " />\n";
    xml += "      <pgc>\n";
    for (std::size_t i = 0; i < project.vobs.size(); ++i) {
        // The first vob always starts a chapter, and so does every vob past the end of chapterAt.
        bool chapter = i == 0 || i >= project.chapterAt.size() || project.chapterAt[i];
        const std::optional<std::string> file = support::XmlEscape(project.vobs[i]);
        // One path XML cannot carry fails the whole file rather than dropping that vob from the
        // title.
        if (!file) return std::nullopt;
        xml += "        <vob file=\"" + *file + "\"";
        // dvdauthor starts a chapter at every vob unless its cell says otherwise.
        xml += chapter ? " />\n" : "><cell chapter=\"0\" /></vob>\n";
    }
    xml += "      </pgc>\n";
    xml += "    </titles>\n";
    xml += "  </titleset>\n";
    xml += "</dvdauthor>\n";
    return xml;
}

} // namespace engines
