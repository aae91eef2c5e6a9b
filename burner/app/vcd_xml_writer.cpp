/*
 * Turns a CD job's kind, disc label and source files into a VideoCD XML project and writes it to
 * disk. BuildDocument checks the kind, escapes the label and every source path through
 * EscapeEntities, then joins lines made by FormatLine. WriteFile builds the text first and opens
 * the file only once the text exists. Each failure leaves its reason in `error`, which
 * BuildDocument clears on entry.
 */
#include "vcd_xml_writer.h"

#include "platform/temp_folder.h"
#include "support/string_format.h"
#include "support/xml_escape.h"
#include "vcdbuild/videocd_xml.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct DocumentKind {
    const char* cls;
    const char* version;
};

// Indexed by the kind's integer minus Vcd10's, so the entries must follow the order of the valid
// kinds from Vcd10 on.
constexpr DocumentKind kKinds[] = {
    {"vcd", "1.0"}, {"vcd", "1.1"}, {"vcd", "2.0"}, {"svcd", "1.0"}, {"hqvcd", "1.0"},
};

// Characters written as "&#" + three decimal digits + ";" besides the markup characters and
// the white-space controls: the historical table of Latin-1 letters and signs.
constexpr char32_t kReferenced[] = {
    0xA1, 0xA2, 0xA3, 0xA5, 0xAA, 0xBA, 0xBC, 0xBD, 0xBF, 0xC4, 0xC5, 0xC6, //
    0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE0, 0xE1, 0xE2, 0xE4, 0xE5, 0xE6, 0xE7, //
    0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2, 0xF3, 0xF4, //
    0xF6, 0xF9, 0xFA, 0xFB, 0xFC, 0xFF,
};

// Linear search of the reference table, passed to XmlEscape as the test for which characters
// become numeric references.
bool IsReferenced(char32_t c) {
    return std::find(std::begin(kReferenced), std::end(kReferenced), c) != std::end(kReferenced);
}

} // namespace

std::string CVcdXmlWriter::FormatLine(int indent, const char* format, ...) {
    // A negative indent gives no blanks.
    std::string line(static_cast<std::size_t>(std::max(indent, 0)), ' ');
    va_list args;
    va_start(args, format);
    line += support::StringPrintV(format, args);
    va_end(args);
    return line;
}

std::optional<std::string> CVcdXmlWriter::EscapeEntities(std::string_view text) {
    return support::XmlEscape(text, IsReferenced);
}

std::optional<std::string> CVcdXmlWriter::BuildDocument() {
    error.clear();
    // Refuses a kind that VcdTypeFromInt maps to Invalid before it can index kKinds.
    if (VcdTypeFromInt(ToInt(kind)) == VcdType::Invalid) {
        error = "Unknown VideoCD XML document kind " + std::to_string(ToInt(kind)) + ".";
        return std::nullopt;
    }
    // For example, a kind whose integer is one above Vcd10's picks the second entry, class "vcd"
    // version "1.1".
    const DocumentKind& k = kKinds[ToInt(kind) - ToInt(VcdType::Vcd10)];

    const auto label = EscapeEntities(volumeId);
    if (!label) {
        error = "The disc label is not valid UTF-8 text or holds a control character; the "
                "VideoCD XML project cannot carry it.";
        return std::nullopt;
    }
    // Every path is escaped before any text is built, so one bad file name fails the whole
    // document and no partial text is returned.
    std::vector<std::string> paths;
    paths.reserve(sources.size());
    for (const auto& source : sources) {
        auto path = EscapeEntities(source);
        if (!path) {
            error = "The file name \"" + source +
                    "\" is not valid UTF-8 text or holds a control character; the VideoCD XML "
                    "project cannot carry it. Please rename the file.";
            return std::nullopt;
        }
        paths.push_back(std::move(*path));
    }

    // The source count fills both volume-count and volume-number; three sources give 3 in each and
    // the ids seq_0_movie to seq_2_movie.
    const int count = static_cast<int>(sources.size());
    std::string text;
    // Every line ends with carriage return and line feed.
    auto add = [&text](std::string line) {
        text += line;
        text += "\r\n";
    };
    add(FormatLine(0, "<?xml version=\"1.0\"?>"));
    add(FormatLine(0, "<!DOCTYPE videocd PUBLIC \"%s\" \"%s\">", VIDEOCD_DTD_PUBLIC_ID,
                   VIDEOCD_DTD_SYSTEM_ID));
    add(FormatLine(0, "<videocd xmlns=\"%s\" class=\"%s\" version=\"%s\">", VIDEOCD_XML_NAMESPACE,
                   k.cls, k.version));
    add(FormatLine(2, "<info>"));
    add(FormatLine(4, "<album-id/>"));
    add(FormatLine(4, "<volume-count>%d</volume-count>", count));
    add(FormatLine(4, "<volume-number>%d</volume-number>", count));
    add(FormatLine(4, "<restriction>%d</restriction>", 0));
    add(FormatLine(2, "</info>"));
    add(FormatLine(2, "<pvd>"));
    add(FormatLine(4, "<volume-id>%s</volume-id>", label->c_str()));
    add(FormatLine(4, "<system-id>%s</system-id>", "CD-RTOS CD-BRIDGE"));
    add(FormatLine(4, "<application-id>%s</application-id>", "Orvanta DVD Creator"));
    add(FormatLine(4, "<preparer-id/>"));
    add(FormatLine(4, "<publisher-id>%s</publisher-id>", "Tavoe Software Inc."));
    add(FormatLine(2, "</pvd>"));
    add(FormatLine(2, "<sequence-items>"));
    for (int i = 0; i < count; ++i)
        add(FormatLine(4, "<sequence-item src=\"%s\" id=\"seq_%d_movie\"/>",
                       paths[static_cast<std::size_t>(i)].c_str(), i));
    add(FormatLine(2, "</sequence-items>"));
    add(FormatLine(0, "</videocd>"));
    return text;
}

int CVcdXmlWriter::WriteFile(const std::string& path) {
    const auto text = BuildDocument();
    if (!text) return -1;

    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "Cannot open \"" + path + "\" for writing: " + std::strerror(errno) + ".";
        return -1;
    }
    std::size_t done = 0;
    // Repeats short writes until all bytes are out; an interrupted write is retried, while an
    // error or a zero-byte write stops the loop with `done` short.
    while (done < text->size()) {
        const ssize_t n = ::write(fd, text->data() + done, text->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Saved before close, whose own failure could overwrite errno, so a failed write reports its
    // own reason.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (done != text->size() || !closed) {
        error = "Cannot write \"" + path +
                "\": " + std::strerror(done != text->size() ? writeErrno : errno) + ".";
        return -1;
    }
    return done != 0 ? 0 : -1;
}

std::string VcdXmlPathIn(const std::string& folder) {
    // An empty folder yields the bare relative name "vcd.xml".
    if (folder.empty() || folder.back() == '/') return folder + "vcd.xml";
    return folder + "/vcd.xml";
}

std::string VcdXmlPathIn(const platform::PrivateTempFolder& folder) {
    // Empty when the private folder reports it is not usable.
    return folder.Ok() ? VcdXmlPathIn(folder.Path()) : std::string();
}
