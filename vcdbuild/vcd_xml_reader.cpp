/*
 * Reads a VideoCD project description from an XML file into a VcdProjectDesc, then moves that
 * description into a CVcdObj project. Read parses and validates the file with libxml2 and drops
 * the tree if it is not well formed, not valid, or refused by the DTD hook. It hands the tree to
 * ReadDocument, which checks the root and namespace before ParseTree sends each top-level element
 * to its Parse* reader. The readers only fill desc and open no media. The free functions
 * ApplyOptions, AddFiles, AddSegments, AddSequences and AddPbcLists then push desc into the
 * project, stopping at the first failure.
 */
#include "vcd_xml_reader.h"

#include "mpeg_source.h"
#include "string_helpers.h"
#include "vcd_project.h"
#include "vcd_stream.h"
#include "vcd_xml_dtd.h"
#include "videocd_xml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/threads.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Folders nested deeper than this are refused; libxml2 stops far earlier on its own, but the
// tree pass must not depend on that.
constexpr int kMaxFolderDepth = 256;

// libxml2 hands out strings as unsigned xmlChar, so C and X only reinterpret the pointer between
// that and char for the C string calls.
const char* C(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);
}
const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Compares only the local name and ignores the namespace, so callers test IsVcd first to keep out
// same-named elements from other namespaces.
bool Named(xmlNodePtr node, const char* name) {
    return std::strcmp(C(node->name), name) == 0;
}

bool EqualNoCase(const std::string& a, const char* b) {
    return StrCaseCompare(a, b) == 0;
}

// Turns empty text into "not given", so an element with no text such as <album-id/> leaves the
// project parameter unset instead of setting it to "".
std::optional<std::string> TextOrNull(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// Leading white space and a plus sign are skipped, as strtol does.
const char* SkipLead(const char* p, const char* end) {
    // from_chars accepts neither leading white space nor a plus sign, so both are stripped here to
    // match the strtol behaviour the callers expect.
    while (p < end &&
           (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    // A plus sign is skipped only when a minus sign does not follow it. "+-5" therefore stays as
    // it is, and from_chars then refuses it as bad text instead of reading -5.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-') ++p;
    return p;
}

// The value of the leading decimal number of `text`, clamped to 32 bits; `whole` says whether
// the number was all of the text and fitted.
std::int32_t LeadingInt(const std::string& text, bool* whole) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = SkipLead(begin, end);
    long long value = 0;
    // The number is read into a long long so that values just past 32 bits can still be detected
    // and clamped below. Example: "99999999999" is read whole, then clamped to INT32_MAX with
    // whole set false.
    const auto [stop, ec] = std::from_chars(p, end, value, 10);
    // There are no digits at all, as in "abc" or "", so nothing was read and the result is 0.
    if (ec == std::errc::invalid_argument) {
        *whole = false;
        return 0;
    }
    // The number overflows even a long long, as in twenty nines; the sign of the text picks which
    // 32-bit bound is returned.
    if (ec == std::errc::result_out_of_range) {
        *whole = false;
        return p < end && *p == '-' ? INT32_MIN : INT32_MAX;
    }
    *whole = stop == end && value >= INT32_MIN && value <= INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// Like LeadingInt, independent of the C locale's decimal point. Values that are not finite
// count as bad text and give 0, so no infinity or NaN ever reaches the project.
double LeadingDouble(const std::string& text, bool* whole) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = SkipLead(begin, end);
    double value = 0;
    // The general format takes fixed and exponent forms, so "1.5" and "15e-1" give the same value.
    // "1e999" overflows, fails with result_out_of_range, and yields 0 below.
    const auto [stop, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value)) {
        *whole = false;
        return 0;
    }
    *whole = stop == end;
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Element readers

bool CVcdXmlReader::IsVcd(xmlNodePtr node) const {
    // Membership is decided by the namespace URI, not the prefix, so any prefix bound to that
    // namespace works. Text, comment and other non-element nodes always fail this test.
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
           node->ns->href != nullptr && xmlStrcmp(node->ns->href, X(VIDEOCD_XML_NAMESPACE)) == 0;
}

std::string CVcdXmlReader::GetText(const char* name, xmlNodePtr node) const {
    // An element that is not the expected one yields empty text, the same as an element with no
    // content.
    if (!IsVcd(node) || !Named(node, name)) return {};
    // This joins all child text into one string, and the final argument 1 makes entity references
    // come out as their replacement text.
    xmlChar* text = xmlNodeListGetString(node->doc, node->children, 1);
    if (text == nullptr) return {};
    std::string result = C(text);
    xmlFree(text);
    return result;
}

// A partly numeric value still counts. The clamped or leading value is returned, and only a
// warning marks that the text was not a clean 32-bit number.
std::int32_t CVcdXmlReader::ParseInt(const std::string& text) const {
    bool whole = false;
    const std::int32_t value = LeadingInt(text, &whole);
    if (!whole) log.Warn("error while converting string to integer?");
    return value;
}

// Absent or wrong elements give 0 silently, while a present but empty element gives 0 with a
// warning.
std::int32_t CVcdXmlReader::GetInt(const char* name, xmlNodePtr node) const {
    if (!IsVcd(node) || !Named(node, name)) return 0;
    const std::string text = GetText(name, node);
    if (text.empty()) {
        log.Warn("empty element [%s]??", name);
        return 0;
    }
    return ParseInt(text);
}

// Same contract as GetInt, with LeadingDouble; a bad or non-finite number becomes 0 with a
// warning.
double CVcdXmlReader::GetDouble(const char* name, xmlNodePtr node) const {
    if (!IsVcd(node) || !Named(node, name)) return 0;
    const std::string text = GetText(name, node);
    if (text.empty()) {
        log.Warn("empty element [%s]??", name);
        return 0;
    }
    bool whole = false;
    const double value = LeadingDouble(text, &whole);
    if (!whole) log.Warn("error while converting string to floating point?");
    return value;
}

// A missing attribute and an empty one both come back as "", and callers treat the two alike.
std::string CVcdXmlReader::GetAttr(xmlNodePtr node, const char* name) const {
    if (node == nullptr || node->type != XML_ELEMENT_NODE) return {};
    xmlChar* value = xmlGetProp(node, X(name));
    if (value == nullptr) return {};
    std::string result = C(value);
    xmlFree(value);
    return result;
}

// An absent or empty attribute gives 0 without a warning; only non-numeric text is reported.
std::int32_t CVcdXmlReader::GetAttrInt(xmlNodePtr node, const char* name) const {
    const std::string text = GetAttr(node, name);
    if (text.empty()) return 0;
    return ParseInt(text);
}

// Each coordinate is stored in 8 bits, so the int from GetAttrInt keeps only its low byte through
// the cast.
PbcArea CVcdXmlReader::GetArea(xmlNodePtr node) const {
    PbcArea area;
    area.x1 = static_cast<std::uint8_t>(GetAttrInt(node, "x1"));
    area.y1 = static_cast<std::uint8_t>(GetAttrInt(node, "y1"));
    area.x2 = static_cast<std::uint8_t>(GetAttrInt(node, "x2"));
    area.y2 = static_cast<std::uint8_t>(GetAttrInt(node, "y2"));
    // present records whether any one of the four attributes appears, even if its value is 0. An
    // area given as x1="0" alone is therefore still present.
    for (const char* a : {"x1", "y1", "x2", "y2"})
        if (xmlHasProp(node, X(a)) != nullptr) area.present = true;
    return area;
}

// ---------------------------------------------------------------------------------------------
// Reading

int CVcdXmlReader::Read(const char* path) {
    // 0 means success and 1 means any failure, with the reason already logged.
    if (desc == nullptr || path == nullptr || path[0] == '\0') return 1;

    // errno is cleared so that the value read just below belongs to the attempt to open this path.
    errno = 0;
    // NONET: the document itself is never fetched from the network. No XML_PARSE_HUGE, so
    // libxml2's limits on depth and entity expansion stay in force.
    const int options = XML_PARSE_DTDVALID | XML_PARSE_PEDANTIC | XML_PARSE_NOENT |
                        XML_PARSE_NONET | XML_PARSE_NOBLANKS;
    // This only sets up the parser and opens the input; nothing is parsed until xmlParseDocument.
    xmlParserCtxtPtr ctxt = xmlCreateURLParserCtxt(path, options);
    // Only a file that could not be opened is reported with the system's text: during the parse
    // libxml2 probes paths on its own and leaves unrelated error numbers behind.
    const int error = ctxt == nullptr ? errno : 0;
    if (ctxt != nullptr) {
        // These are set on the context as well as in the options, and validity errors and warnings
        // go to libxml2's standard parser reporters.
        ctxt->validate = 1;
        ctxt->pedantic = 1;
        ctxt->vctxt.error = xmlParserValidityError;
        ctxt->vctxt.warning = xmlParserValidityWarning;
        // Gives the context the file's own directory, so references in the document, such as an
        // external DTD, resolve against it.
        if (ctxt->directory == nullptr) {
            char* directory = xmlParserGetDirectory(path);
            if (directory != nullptr) ctxt->directory = directory;
        }
        {
            // The hook lives only for this parse and is reached through _private. The pointer is
            // cleared before the hook leaves scope so the context never points at a dead object.
            CVcdXmlDtd hook(log);
            ctxt->_private = &hook;
            xmlParseDocument(ctxt);
            ctxt->_private = nullptr;
            // Ownership of the tree moves to this reader, and myDoc is cleared so that freeing the
            // context does not also free the tree.
            doc = ctxt->myDoc;
            ctxt->myDoc = nullptr;
            // A tree is kept only when it is well formed and valid and the hook did not refuse it;
            // anything else is discarded as a failed read.
            if (!ctxt->wellFormed || !ctxt->valid || hook.refused) {
                xmlFreeDoc(doc);
                doc = nullptr;
            }
        }
        xmlFreeParserCtxt(ctxt);
    }

    int result = 1;
    if (doc == nullptr) {
        if (error != 0)
            log.Error("error while parsing file `%s': %s", path, std::strerror(error));
        else
            log.Error("parsing file `%s' failed", path);
    } else {
        // ReadDocument only borrows the tree; it is released right after, whatever the result.
        result = ReadDocument(doc);
    }

    xmlFreeDoc(doc);
    doc = nullptr;
    // ns points into the freed document, so it is reset together with doc.
    ns = nullptr;
    // On any other thread the clean-up deletes libxml2's per-thread state key and so leaks that
    // thread's state (and its error handler setting) with every read; the burner builds on a
    // worker thread, so the clean-up only runs when the read runs on the main thread.
    if (xmlIsMainThread()) xmlCleanupParser();
    return result;
}

// The caller keeps ownership of document, and this only walks it. It returns 0 on success, or 1
// after logging which check failed.
int CVcdXmlReader::ReadDocument(xmlDocPtr document) {
    if (desc == nullptr || document == nullptr) return 1;
    doc = document;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root == nullptr) {
        log.Error("XML document seems to be empty (no root node found)");
        return 1;
    }
    // The namespace is looked up by URI from the root. A document that never declares it fails
    // here, before any element test.
    ns = xmlSearchNsByHref(doc, root, X(VIDEOCD_XML_NAMESPACE));
    if (ns == nullptr) {
        log.Error("Namespace not found in document");
        return 1;
    }
    if (!IsVcd(root) || !Named(root, "videocd")) {
        log.Error("root element not videocd...");
        return 1;
    }
    if (ParseTree(root) != 0) {
        log.Error("parsing tree failed");
        return 1;
    }
    return 0;
}

// The class and version attributes together choose the disc type, compared case-insensitively. For
// example, class="SVCD" version="1.0" gives VcdType::Svcd, while class="vcd" version="3.0" matches
// no entry and fails the tree.
int CVcdXmlReader::ParseTree(xmlNodePtr root) {
    struct TypeName {
        const char* cls;
        const char* version;
        VcdType type;
    };
    static constexpr TypeName kTypes[] = {
        {"vcd", "1.0", VcdType::Vcd10},   {"vcd", "1.1", VcdType::Vcd11},
        {"vcd", "2.0", VcdType::Vcd20},   {"svcd", "1.0", VcdType::Svcd},
        {"hqvcd", "1.0", VcdType::Hqvcd},
    };
    const std::string cls = GetAttr(root, "class");
    const std::string version = GetAttr(root, "version");
    // The type is reset first so that a failed match cannot leave a value from an earlier read.
    desc->vcdType = VcdType::Invalid;
    for (const TypeName& t : kTypes)
        if (EqualNoCase(cls, t.cls) && EqualNoCase(version, t.version)) desc->vcdType = t.type;
    if (desc->vcdType == VcdType::Invalid) return 1;

    // Top-level elements are handled in document order. Options are appended in that order, and
    // later info or pvd elements overwrite fields set by earlier ones.
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next) {
        if (!IsVcd(child)) continue;
        int rc = 0;
        if (Named(child, "meta")) continue;
        if (Named(child, "option")) {
            desc->options.push_back({GetAttr(child, "name"), GetAttr(child, "value")});
        } else if (Named(child, "info")) {
            ParseInfo(child);
        } else if (Named(child, "pvd")) {
            ParsePvd(child);
        } else if (Named(child, "segment-items")) {
            ParseSegments(child);
        } else if (Named(child, "sequence-items")) {
            ParseSequences(child);
        } else if (Named(child, "filesystem")) {
            // Only the filesystem reader can fail the tree pass; the other readers have no failure
            // result.
            rc = ParseFilesystem(child);
        } else if (Named(child, "pbc")) {
            ParsePbc(child);
        } else {
            log.Warn("unexpected element: %s", C(child->name));
        }
        if (rc != 0) return rc;
    }
    return 0;
}

// The two next-volume elements are flags set just by being present, whatever their content.
// Unknown children are ignored silently.
void CVcdXmlReader::ParseInfo(xmlNodePtr node) {
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (!IsVcd(c)) continue;
        if (Named(c, "album-id"))
            desc->albumId = TextOrNull(GetText("album-id", c));
        else if (Named(c, "volume-count"))
            desc->volumeCount = GetInt("volume-count", c);
        else if (Named(c, "volume-number"))
            desc->volumeNumber = GetInt("volume-number", c);
        else if (Named(c, "restriction"))
            desc->restriction = GetInt("restriction", c);
        else if (Named(c, "next-volume-use-sequence2"))
            desc->nextVolumeUseSequence2 = true;
        else if (Named(c, "next-volume-use-lid2"))
            desc->nextVolumeUseLid2 = true;
    }
}

void CVcdXmlReader::ParsePvd(xmlNodePtr node) {
    struct Field {
        const char* name;
        std::optional<std::string> VcdProjectDesc::*field;
    };
    // Each pvd child is matched against this table and its text stored through the member pointer.
    // Empty text leaves the field as not given.
    static constexpr Field kFields[] = {
        {"volume-id", &VcdProjectDesc::volumeId},
        {"system-id", &VcdProjectDesc::systemId},
        {"application-id", &VcdProjectDesc::applicationId},
        {"preparer-id", &VcdProjectDesc::preparerId},
        {"publisher-id", &VcdProjectDesc::publisherId},
    };
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (!IsVcd(c)) continue;
        for (const Field& f : kFields)
            if (Named(c, f.name)) desc->*f.field = TextOrNull(GetText(f.name, c));
    }
}

// Each segment-item becomes one entry in file order, and auto-pause times are kept in their
// document order. Ids and sources are taken as they stand, without any check for duplicates.
void CVcdXmlReader::ParseSegments(xmlNodePtr node) {
    for (xmlNodePtr item = node->children; item != nullptr; item = item->next) {
        if (!IsVcd(item) || !Named(item, "segment-item")) continue;
        VcdSegmentDesc segment;
        segment.id = GetAttr(item, "id");
        segment.src = GetAttr(item, "src");
        for (xmlNodePtr c = item->children; c != nullptr; c = c->next)
            if (IsVcd(c) && Named(c, "auto-pause"))
                segment.autoPauses.push_back(GetDouble("auto-pause", c));
        desc->segmentItems.push_back(std::move(segment));
    }
}

void CVcdXmlReader::ParseSequences(xmlNodePtr node) {
    for (xmlNodePtr item = node->children; item != nullptr; item = item->next) {
        if (!IsVcd(item) || !Named(item, "sequence-item")) continue;
        VcdSequenceDesc sequence;
        sequence.id = GetAttr(item, "id");
        sequence.src = GetAttr(item, "src");
        for (xmlNodePtr c = item->children; c != nullptr; c = c->next) {
            if (!IsVcd(c)) continue;
            // An empty or missing id on default-entry keeps whatever an earlier default-entry in
            // the same item set.
            if (Named(c, "default-entry")) {
                std::string id = GetAttr(c, "id");
                if (!id.empty()) sequence.defaultEntryId = std::move(id);
            } else if (Named(c, "entry")) {
                VcdEntryDesc entry;
                entry.id = TextOrNull(GetAttr(c, "id"));
                // An entry's time is its element text, and its id is an optional attribute.
                entry.time = GetDouble("entry", c);
                sequence.entries.push_back(std::move(entry));
            } else if (Named(c, "auto-pause")) {
                sequence.autoPauses.push_back(GetDouble("auto-pause", c));
            }
        }
        desc->sequenceItems.push_back(std::move(sequence));
    }
}

// Top-level files get an empty prefix, so their path is just their name. The first failing folder
// or file stops the whole walk.
int CVcdXmlReader::ParseFilesystem(xmlNodePtr node) {
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (!IsVcd(c)) continue;
        int rc = 0;
        if (Named(c, "folder"))
            rc = ParseFolder(c, "", 1);
        else if (Named(c, "file"))
            rc = ParseFile(c, "");
        if (rc != 0) return rc;
    }
    return 0;
}

// The depth starts at 1 for a top-level folder, and the limit stops unbounded recursion on deeply
// nested input.
int CVcdXmlReader::ParseFolder(xmlNodePtr node, const std::string& prefix, int depth) {
    if (depth > kMaxFolderDepth) return 1;
    std::string path;
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (!IsVcd(c)) continue;
        int rc = 0;
        if (Named(c, "name")) {
            // The folder's own entry is recorded as soon as its name is seen. Because of that, the
            // directory comes before its children in fsEntries.
            path = prefix + GetText("name", c);
            desc->fsEntries.push_back({path, std::nullopt, false});
        } else if (Named(c, "folder")) {
            rc = ParseFolder(c, path + "/", depth + 1);
        } else if (Named(c, "file")) {
            rc = ParseFile(c, path + "/");
        }
        // The name element must come before any other VCD child. Otherwise path is still empty at
        // the end of this step and the folder is refused, and a failure from a child also ends
        // here.
        if (rc != 0 || path.empty()) return 1;
    }
    return 0;
}

// A file must have a src, and that path is kept as given; it is not opened here.
int CVcdXmlReader::ParseFile(xmlNodePtr node, const std::string& prefix) {
    const std::string src = GetAttr(node, "src");
    if (src.empty()) return 1;
    const std::string format = GetAttr(node, "format");
    std::string name;
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next)
        if (IsVcd(c) && Named(c, "name")) name = GetText("name", c);
    if (name.empty()) {
        // When no name element is given, the name is the last part of src. A '/' is looked for
        // first, then a backslash. Example: "C:\media\a.dat" has no '/', so it is cut at the last
        // backslash into "a.dat".
        std::size_t cut = src.rfind('/');
        if (cut == std::string::npos) cut = src.rfind('\\');
        name = cut == std::string::npos ? src : src.substr(cut + 1);
    }
    // format="mixed", in any letter case, marks the file as mixed; any other value or no format
    // leaves it unset.
    desc->fsEntries.push_back({prefix + name, src, EqualNoCase(format, "mixed")});
    return 0;
}

void CVcdXmlReader::ParsePbc(xmlNodePtr node) {
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (!IsVcd(c)) continue;
        std::unique_ptr<CPbc> pbc;
        if (Named(c, "selection"))
            pbc = ParseSelection(c);
        else if (Named(c, "playlist"))
            pbc = ParsePlaylist(c);
        else if (Named(c, "endlist"))
            pbc = ParseEndlist(c);
        // Elements other than the three list kinds give no object and are skipped without a
        // warning.
        if (!pbc) continue;
        pbc->id = GetAttr(c, "id");
        // Only the text "true", in any letter case, rejects the list; every other value or no
        // attribute leaves it accepted.
        pbc->rejected = EqualNoCase(GetAttr(c, "rejected"), "true");
        desc->pbcLists.push_back(std::move(pbc));
    }
}

std::unique_ptr<CPbc> CVcdXmlReader::ParseSelection(xmlNodePtr node) {
    auto select = std::make_unique<CPbcSelect>();
    // These defaults hold unless bsn or loop elements override them.
    select->bsn = 1;
    select->loopCount = 1;
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (!IsVcd(c)) continue;
        if (Named(c, "bsn")) {
            select->bsn = GetInt("bsn", c);
        } else if (Named(c, "prev")) {
            select->prevId = GetAttr(c, "ref");
            select->prevArea = GetArea(c);
        } else if (Named(c, "next")) {
            select->nextId = GetAttr(c, "ref");
            select->nextArea = GetArea(c);
        } else if (Named(c, "return")) {
            select->returnId = GetAttr(c, "ref");
            select->returnArea = GetArea(c);
        } else if (Named(c, "timeout")) {
            select->timeoutId = GetAttr(c, "ref");
        } else if (Named(c, "multi-default")) {
            select->defaultKind = EqualNoCase(GetAttr(c, "numeric"), "disabled")
                                      ? PBC_DEFAULT_MULTI_NO_NUMERIC
                                      : PBC_DEFAULT_MULTI;
        } else if (Named(c, "default")) {
            select->defaultKind = PBC_DEFAULT_NORMAL;
            select->defaultId = GetAttr(c, "ref");
        } else if (Named(c, "wait")) {
            select->waitTime = GetInt("wait", c);
        } else if (Named(c, "loop")) {
            select->loopCount = GetInt("loop", c);
            // This is read from the loop element's jump-timing attribute, and only "delayed" sets
            // it.
            select->jumpDelayed = EqualNoCase(GetAttr(c, "jump-timing"), "delayed");
        } else if (Named(c, "play-item")) {
            select->itemId = GetAttr(c, "ref");
        } else if (Named(c, "select")) {
            // The select ids and areas are pushed in pairs, so both lists stay the same length and
            // share their positions.
            select->selectIds.push_back(GetAttr(c, "ref"));
            select->selectAreas.push_back(GetArea(c));
        }
    }
    return select;
}

std::unique_ptr<CPbc> CVcdXmlReader::ParsePlaylist(xmlNodePtr node) {
    auto play = std::make_unique<CPbcPlay>();
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (!IsVcd(c)) continue;
        if (Named(c, "prev"))
            play->prevId = GetAttr(c, "ref");
        else if (Named(c, "next"))
            play->nextId = GetAttr(c, "ref");
        else if (Named(c, "return"))
            play->returnId = GetAttr(c, "ref");
        else if (Named(c, "wait"))
            play->waitTime = GetInt("wait", c);
        else if (Named(c, "autowait"))
            play->autoPauseWaitTime = GetInt("autowait", c);
        else if (Named(c, "playtime"))
            play->playingTime = GetDouble("playtime", c);
        else if (Named(c, "play-item"))
            play->itemIds.push_back(GetAttr(c, "ref"));
    }
    return play;
}

std::unique_ptr<CPbc> CVcdXmlReader::ParseEndlist(xmlNodePtr node) {
    auto end = std::make_unique<CPbcEnd>();
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (!IsVcd(c)) continue;
        if (Named(c, "next-volume"))
            end->nextDisc = GetInt("next-volume", c);
        else if (Named(c, "play-item"))
            end->imageId = GetAttr(c, "ref");
    }
    return end;
}

// ---------------------------------------------------------------------------------------------
// Transfer into the project

namespace {

// These give nullptr for absent or empty text, which the project calls take as "not given".
const char* OrNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

const char* OrNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

enum OptionKind { OPTION_BOOL, OPTION_INT };

struct OptionName {
    const char* name;
    OptionKind kind;
    VcdParam key;
};

// Option names are matched against this table case-insensitively. The kind picks whether the value
// is parsed as true/false or as an integer.
constexpr OptionName kOptions[] = {
    {"svcd vcd30 mpegav", OPTION_BOOL, VCD_PARAM_VCD30_MPEGAV_FOLDER},
    {"svcd vcd30 entrysvd", OPTION_BOOL, VCD_PARAM_VCD30_ENTRY_SVD},
    {"svcd vcd30 tracksvd", OPTION_BOOL, VCD_PARAM_VCD30_TRACK_SVD},
    {"relaxed aps", OPTION_BOOL, VCD_PARAM_RELAXED_APS},
    {"update scan offsets", OPTION_BOOL, VCD_PARAM_UPDATE_SCAN_OFFSETS},
    {"leadout pause", OPTION_BOOL, VCD_PARAM_LEADOUT_PAUSE},
    {"track pregap", OPTION_INT, VCD_PARAM_TRACK_PREGAP},
    {"track front margin", OPTION_INT, VCD_PARAM_TRACK_FRONT_MARGIN},
    {"track rear margin", OPTION_INT, VCD_PARAM_TRACK_REAR_MARGIN},
};

// The option's integer: a decimal number that fits 32 bits (negative ones wrap, as the project
// compares unsigned), else 0 with the warning.
std::uint32_t OptionInt(CVcdLog& log, const std::string& value) {
    // An empty value gives 0 without a warning.
    if (value.empty()) return 0;
    const char* end = value.data() + value.size();
    long long number = 0;
    const auto [stop, ec] = std::from_chars(SkipLead(value.data(), end), end, number, 10);
    // The accepted range spans INT32_MIN to UINT32_MAX. "-1" therefore passes and becomes
    // 4294967295 after the cast, while "4294967296" or "12abc" give 0 with the warning.
    if (ec != std::errc() || stop != end || number < INT32_MIN || number > UINT32_MAX) {
        log.Warn("error while converting string '%s' to integer", value.c_str());
        return 0;
    }
    return static_cast<std::uint32_t>(number);
}

} // namespace

// This always returns 0. Bad options are warned about and skipped, and they do not fail the build.
int ApplyOptions(VcdProjectDesc& desc, CVcdObj& project, VcdScanOptions* scan) {
    CVcdLog& log = project.log;
    if (desc.albumId) project.SetParam(VCD_PARAM_ALBUM_ID, desc.albumId->c_str());
    // These counts are always set, so an info element that is missing leaves them at whatever
    // value desc holds.
    project.SetParam(VCD_PARAM_VOLUME_NUMBER, static_cast<std::uint32_t>(desc.volumeNumber));
    project.SetParam(VCD_PARAM_VOLUME_COUNT, static_cast<std::uint32_t>(desc.volumeCount));
    project.SetParam(VCD_PARAM_RESTRICTION, static_cast<std::uint32_t>(desc.restriction));
    project.SetParam(VCD_PARAM_NEXT_VOLUME_SEQUENCE2, desc.nextVolumeUseSequence2 ? 1u : 0u);
    project.SetParam(VCD_PARAM_NEXT_VOLUME_LID2, desc.nextVolumeUseLid2 ? 1u : 0u);
    if (desc.volumeId) project.SetParam(VCD_PARAM_VOLUME_LABEL, desc.volumeId->c_str());
    if (desc.publisherId) project.SetParam(VCD_PARAM_PUBLISHER_ID, desc.publisherId->c_str());
    if (desc.applicationId) project.SetParam(VCD_PARAM_APPLICATION_ID, desc.applicationId->c_str());

    // Options are applied in document order, so a repeated name ends with its last valid value.
    for (const VcdOptionDesc& option : desc.options) {
        const OptionName* known = nullptr;
        for (const OptionName& o : kOptions)
            if (EqualNoCase(option.name, o.name)) known = &o;
        if (known == nullptr) {
            log.Warn("unknown option name '%s'", option.name.c_str());
            continue;
        }
        std::uint32_t value = 0;
        if (known->kind == OPTION_BOOL) {
            if (EqualNoCase(option.value, "true")) {
                value = 1;
            } else if (!EqualNoCase(option.value, "false")) {
                log.Warn("option value '%s' invalid (use 'true' or 'false')", option.value.c_str());
                continue;
            }
            // Both scan flags are copied to the caller as well, which is how they reach the
            // segment and sequence passes as arguments.
            if (scan && known->key == VCD_PARAM_UPDATE_SCAN_OFFSETS)
                scan->updateScanOffsets = value != 0;
            if (scan && known->key == VCD_PARAM_RELAXED_APS) scan->relaxedAps = value != 0;
        } else {
            // An integer option with bad text is still set, with the value 0.
            value = OptionInt(log, option.value);
        }
        project.SetParam(known->key, value);
    }
    return 0;
}

// Lists are added in document order, and the first one the project refuses stops the pass with 1.
int AddPbcLists(VcdProjectDesc& desc, CVcdObj& project) {
    for (std::unique_ptr<CPbc>& pbc : desc.pbcLists) {
        if (!pbc) continue;
        const char* kind = pbc->type == PBC_PLAY     ? "PlayList"
                           : pbc->type == PBC_SELECT ? "SelectionList"
                           : pbc->type == PBC_END    ? "EndList"
                                                     : "Invalid PBC type";
        project.log.Info("adding pbc '%s' (%s)", kind, pbc->id.c_str());
        if (project.AddPbc(pbc) != 0) return 1;
    }
    return 0;
}

// Entries with no src are directories. Folders come before their contents in fsEntries, so each
// directory is added before the files and folders inside it.
int AddFiles(VcdProjectDesc& desc, CVcdObj& project) {
    for (const VcdFsEntryDesc& entry : desc.fsEntries) {
        if (!entry.src) {
            if (project.AddDirectory(entry.path.c_str()) != 0) return 1;
            continue;
        }
        auto stream =
            std::make_unique<CVcdStream>(project.log, entry.src->c_str(), VCD_STREAM_READ);
        // A negative size from the stream stops the transfer before the file is handed to the
        // project.
        if (stream->GetSize() < 0) return 1;
        if (project.AddFile(entry.path.c_str(), stream, entry.mixed) != 0) return 1;
    }
    return 0;
}

// Segments are numbered from 0 in the log only. A segment is scanned, then added, then given its
// pauses, and the first failure returns 1.
int AddSegments(VcdProjectDesc& desc, CVcdObj& project, bool updateScanOffsets, bool relaxedAps) {
    int number = 0;
    for (const VcdSegmentDesc& item : desc.segmentItems) {
        auto source = std::make_unique<CVcdMpegSource>(project.log, item.src.c_str());
        if (source->GetSize() < 0) return 1;
        project.log.Info("scanning segment #%d, %s", number++, item.src.c_str());
        // Scan's first argument is the inverse of relaxedAps, so relaxed APS turns it off.
        if (source->Scan(!relaxedAps, updateScanOffsets, item.id.c_str()) != 0) return 1;
        if (project.AddSegment(source, OrNull(item.id)) != 0) return 1;
        for (double time : item.autoPauses)
            if (project.AddSegmentPause(OrNull(item.id), time, nullptr) != 0) return 1;
    }
    return 0;
}

// This follows the same scan-then-add order as AddSegments, and then adds entry points and pauses
// to each sequence.
int AddSequences(VcdProjectDesc& desc, CVcdObj& project, bool updateScanOffsets, bool relaxedAps) {
    project.log.Debug("sequence count %d", static_cast<int>(desc.sequenceItems.size()));
    int number = 0;
    for (const VcdSequenceDesc& item : desc.sequenceItems) {
        auto source = std::make_unique<CVcdMpegSource>(project.log, item.src.c_str());
        if (source->GetSize() < 0) return 1;
        project.log.Info("scanning sequence #%d, %s", number++, item.src.c_str());
        if (source->Scan(!relaxedAps, updateScanOffsets, item.id.c_str()) != 0) return 1;
        // Success here is any non-negative result, unlike the other project calls, which must
        // return exactly 0.
        if (project.AddSequence(source, OrNull(item.id), OrNull(item.defaultEntryId)) < 0) return 1;
        // A sequence without id is the one added last.
        for (const VcdEntryDesc& entry : item.entries)
            if (project.AddEntry(OrNull(item.id), entry.time, OrNull(entry.id)) != 0) return 1;
        // Pauses are looked up by the same id as the entries, in their document order.
        for (double time : item.autoPauses)
            if (project.AddSequencePause(OrNull(item.id), time, nullptr) != 0) return 1;
    }
    return 0;
}
