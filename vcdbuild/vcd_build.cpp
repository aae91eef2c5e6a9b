/*
 * Turns the caller's option block into image sinks, reads the XML project and drives the build.
 * Run calls Prepare, which applies the log settings, picks the output names from the cue and bin
 * fields and the image type, creates the sinks and keeps ownership of them in ownedSinks_. The XML
 * is then read into a VcdProjectDesc, a CVcdObj of the described type is created, and Build adds
 * the project's parts and writes the image. Files written through the sinks are reported to
 * outputs_ and are committed only when the whole write succeeded with no logged error.
 * VcdBuildImage validates its arguments, runs a CVcdBurnerBuild and turns any exception into a
 * result code.
 */
#include "vcd_build.h"

#include "bincue_sink.h"
#include "cdrdao_sink.h"
#include "nero_sink.h"
#include "pbc.h"
#include "sector_encoder.h"
#include "support/regular_file.h"
#include "vcd_project_desc.h"
#include "vcd_xml_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Base name of the default outputs, used as "./videocd" when the cue or bin field is empty.
constexpr const char kDefaultBase[] = "videocd";

// Cuts to at most `limit` characters first, then lowercases; the unsigned char parameter keeps
// std::tolower defined for bytes above 127.
std::string Lower(std::string s, std::size_t limit) {
    if (s.size() > limit) s.resize(limit);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// strnlen bounds the read, so a field filled to all 260 bytes without a terminator yields a
// 260-character string instead of a read past the array.
std::string FieldText(const char (&field)[kVcdPathSize]) {
    return std::string(field, strnlen(field, kVcdPathSize));
}

} // namespace

// At most 259 characters fit, leaving room for the terminator; the field is zeroed first, so no
// bytes of an older, longer path remain behind the new one.
bool VcdSetPath(char (&field)[kVcdPathSize], const std::string& text) {
    if (text.size() >= kVcdPathSize) return false;
    std::memset(field, 0, kVcdPathSize);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// Only a dot after the last slash or backslash starts an extension: "a/b.mpg" gives "a/b.cue",
// "dir.x/file" gives "dir.x/file.cue", and "./videocd" (dot at 0, name at 2) gives
// "./videocd.cue".
std::string VcdReplaceExtension(const std::string& path, const char* extension) {
    std::size_t slash = path.find_last_of("/\\");
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    std::string stem = path;
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string::npos && dot > nameStart) stem = path.substr(0, dot);
    // A null extension appends nothing, so it only strips the old extension, just as "" does.
    return stem + (extension ? extension : "");
}

// The log starts at the INFO threshold; Prepare resets the threshold from options.verbosity.
CVcdXmlBuild::CVcdXmlBuild(platform::HWND window_, unsigned message_,
                           const VcdBuildOptions& options_)
    : CVcdBuildLog(window_, message_, VCD_LOG_INFO, true), options(options_) {}

CVcdXmlBuild::~CVcdXmlBuild() {
    // Close every image file before the objects go.
    for (auto& sink : ownedSinks_)
        sink->Release(0);
}

// Takes ownership and hands back a plain pointer for VcdSinks; a null sink stays null, so callers
// test the returned pointer.
CVcdImage* CVcdXmlBuild::Keep(std::unique_ptr<CVcdImage> sink) {
    if (!sink) return nullptr;
    ownedSinks_.push_back(std::move(sink));
    return ownedSinks_.back().get();
}

// A TOC sink without a file of its own that writes the image files named after `base`.
std::unique_ptr<CVcdImage> CVcdXmlBuild::MakeImageFileSink(const std::string& base) {
    // Built without a file path, this sink holds only the image base; if it refuses the base, the
    // result is null.
    auto sink = std::make_unique<CVcdCdrDao>(*this, nullptr, VCD_STREAM_WRITE);
    if (sink->SetArg("img_base", base.c_str()) != 0) return nullptr;
    return sink;
}

std::unique_ptr<CVcdImage> CVcdXmlBuild::CreateSink(const std::string& path, int kind) {
    if (path.empty()) return nullptr;
    // For TOC output the extension decides, case-insensitively: "out.TOC" gets a sink that writes
    // that TOC file, while "out" or "out.img" becomes the base of a file-less image sink.
    if (kind == VCD_IMAGE_TOC) {
        std::size_t dot = path.rfind('.');
        if (dot != std::string::npos && strcasecmp(path.c_str() + dot, ".toc") == 0)
            return std::make_unique<CVcdCdrDao>(*this, path.c_str(), VCD_STREAM_WRITE);
        return MakeImageFileSink(path);
    }
    // Any kind other than TOC or NRG, unknown values included, falls through to a BIN/CUE sink.
    if (kind == VCD_IMAGE_NRG)
        return std::make_unique<CVcdNero>(*this, path.c_str(), VCD_STREAM_WRITE);
    return std::make_unique<CVcdBinCue>(*this, path.c_str(), VCD_STREAM_WRITE);
}

// The log settings are applied first, so the version, help or usage text and every later message
// already use them; those three requests take precedence over building and end with InfoShown.
CVcdXmlBuild::Prepared CVcdXmlBuild::Prepare() {
    progress = options.progress != 0;
    guiMode = options.guiMode != 0;
    // Verbosity 1 gives DEBUG, 2 gives WARN, and anything else, 0 included, gives INFO.
    SetThreshold(options.verbosity == 1   ? VCD_LOG_DEBUG
                 : options.verbosity == 2 ? VCD_LOG_WARN
                                          : VCD_LOG_INFO);

    if (options.showVersion) {
        ShowVersion();
        return Prepared::InfoShown;
    }
    if (options.showHelp) {
        ShowHelp(false);
        return Prepared::InfoShown;
    }
    if (options.showUsage) {
        ShowHelp(true);
        return Prepared::InfoShown;
    }
    xmlPath = FieldText(options.xmlPath);
    if (xmlPath.empty()) {
        Error("xml input file argument missing");
        return Prepared::Failed;
    }
    // A pipe would keep libxml2 waiting for a writer, a device would feed it without end.
    if (const std::string why = support::SpecialFileReason(xmlPath); !why.empty()) {
        Error("%s: %s", xmlPath.c_str(), why.c_str());
        return Prepared::Failed;
    }
    // The cue sheet and the TOC name the image files in double quotes, one per line.
    auto sheetCarries = [this](const std::string& name, const char* sheet) {
        // A double quote, CR or LF in the name fails the check, and the build stops before any
        // sink is created.
        if (name.find_first_of("\"\r\n") == std::string::npos) return true;
        Error("the %s cannot name the image file `%s': a double quote or a line break", sheet,
              name.c_str());
        return false;
    };

    // Names chain as follows: an empty cue path becomes "./videocd", and an empty bin path follows
    // the cue path, e.g. cue "D/x.cue" with no bin gives "D/x.bin".
    const std::string cue = FieldText(options.cuePath);
    const std::string bin = FieldText(options.binPath);
    const std::string defaultBase = std::string("./") + kDefaultBase;
    // Each case sets sinkA to the layout sink and sinkB to the sector sink; a null from either
    // ends with Failed, while sinks already made stay in ownedSinks_ for the destructor.
    switch (options.imageType) {
    case VCD_IMAGE_TOC: {
        // With no cue path this gives the TOC "./videocd.toc" and, with no bin path, the base
        // "./videocd".
        std::string toc = VcdReplaceExtension(cue.empty() ? defaultBase : cue, ".toc");
        // A base given is taken as it stands, even when it ends in ".toc".
        std::string base = bin.empty() ? VcdReplaceExtension(toc, "") : bin;
        // Only the base is checked here; the TOC path itself is not passed through sheetCarries.
        if (!sheetCarries(base, "TOC file")) return Prepared::Failed;
        sinks.sinkA = Keep(CreateSink(toc, VCD_IMAGE_TOC));
        sinks.sinkB = Keep(MakeImageFileSink(base));
        if (!sinks.sinkA || !sinks.sinkB) return Prepared::Failed;
        if (options.sector2336) {
            sinks.sinkA->SetArg("sector", "2336");
            sinks.sinkB->SetArg("sector", "2336");
        }
        // Copies the base back from sinkB's imgBase(), so both sinks use one base string; the cast
        // holds because sinkB came from MakeImageFileSink, which only builds a CVcdCdrDao.
        sinks.sinkA->SetArg("img_base", static_cast<CVcdCdrDao*>(sinks.sinkB)->imgBase().c_str());
        break;
    }
    case VCD_IMAGE_NRG: {
        // NRG takes its name from the bin field, not the cue field, and gets neither a sheet check
        // nor the 2336-byte setting.
        std::string nrg = VcdReplaceExtension(bin.empty() ? defaultBase : bin, ".nrg");
        sinks.sinkA = sinks.sinkB = Keep(CreateSink(nrg, VCD_IMAGE_NRG));
        if (!sinks.sinkA) return Prepared::Failed;
        break;
    }
    default: {
        // When bin is empty its name comes from the final cue path, so cue "out" gives "out.cue"
        // and "out.bin"; a given bin keeps its directory but always ends in ".bin".
        std::string cuePath = VcdReplaceExtension(cue.empty() ? defaultBase : cue, ".cue");
        std::string binPath = VcdReplaceExtension(bin.empty() ? cuePath : bin, ".bin");
        if (!sheetCarries(binPath, "cue sheet")) return Prepared::Failed;
        sinks.sinkA = Keep(CreateSink(cuePath, VCD_IMAGE_BINCUE));
        sinks.sinkB = Keep(CreateSink(binPath, VCD_IMAGE_BINCUE));
        if (!sinks.sinkA || !sinks.sinkB) return Prepared::Failed;
        if (options.sector2336) {
            sinks.sinkA->SetArg("sector", "2336");
            sinks.sinkB->SetArg("sector", "2336");
        }
        break;
    }
    }
    // Each sink reports its files to outputs_; for the file-less TOC image sink, whose path is
    // empty, the image base is passed to RemoveLeftovers instead.
    for (CVcdImage* sink : {sinks.sinkA, sinks.sinkB}) {
        sink->SetOutputs(&outputs_);
        const auto* images = dynamic_cast<const CVcdCdrDao*>(sink);
        CVcdOutputFiles::RemoveLeftovers(sink->path().empty() && images ? images->imgBase()
                                                                        : sink->path());
    }
    return Prepared::Ready;
}

// programName is set before Prepare so that the version and help texts print it; InfoShown counts
// as success because nothing was asked to be built.
VcdBuildResult CVcdXmlBuild::Run() {
    programName = "QuvoDiscBuild";
    const Prepared prepared = Prepare();
    if (prepared == Prepared::Failed) return VCD_BUILD_FAILED;
    if (prepared == Prepared::InfoShown) return VCD_BUILD_OK;

    VcdProjectDesc desc;
    CVcdXmlReader reader(*this, &desc);
    // A nonzero Read result ends the run with FAILED before any project object exists.
    if (reader.Read(xmlPath.c_str()) != 0) return VCD_BUILD_FAILED;

    std::unique_ptr<CVcdObj> project = CVcdObj::Create(*this, desc.vcdType);
    if (!project) {
        Error("failed to create VCD object");
        return VCD_BUILD_FAILED;
    }
    if (Build(*project, desc) != VCD_BUILD_OK) {
        Error("building videocd failed");
        return VCD_BUILD_FAILED;
    }
    return VCD_BUILD_OK;
}

// The steps run in a fixed order and stop at the first nonzero result: ApplyOptions first, because
// it fills the scan settings that segments and sequences take, and CheckReferences last, once
// lists, files, segments and sequences are all added.
VcdBuildResult CVcdXmlBuild::Build(CVcdObj& project, VcdProjectDesc& desc) {
    VcdScanOptions scan;
    if (ApplyOptions(desc, project, &scan) != 0 || AddPbcLists(desc, project) != 0 ||
        AddFiles(desc, project) != 0 ||
        AddSegments(desc, project, scan.updateScanOffsets, scan.relaxedAps) != 0 ||
        AddSequences(desc, project, scan.updateScanOffsets, scan.relaxedAps) != 0 ||
        CheckReferences(project) != 0)
        return VCD_BUILD_FAILED;

    // A negative image size skips writing, and so does an image file that is one of the inputs.
    std::int32_t size = project.GetImageSize();
    bool ok = false;
    if (size >= 0 && OutputsSpareInputs(project)) {
        std::string imageName = sinks.sinkB ? sinks.sinkB->path() : std::string();
        ok = project.WriteImage(sinks, imageName.c_str()) == 0;
        // EndOutput runs even when WriteImage failed.
        project.EndOutput();
    }
    // Clears the project's pointer to the sinks; ownedSinks_ still owns them and releases them in
    // the destructor.
    project.sinks = nullptr;
    // An error logged on the way (a bad list, a failed write) spoils the image as well. Only a
    // whole image replaces the files that were there.
    if (ok && errors == 0 && outputs_.Commit()) {
        Info("finished ok, image created with %ld sectors [%s]", static_cast<long>(size),
             support::FormatMsf(static_cast<std::uint32_t>(size)).c_str());
        return VCD_BUILD_OK;
    }
    // Discard drops this run's files on every failing path, cancellation included.
    outputs_.Discard();
    if (Cancelled())
        Info("finished with ERRORS, due to user's request to cancel.");
    else
        Info("finished with ERRORS");
    return VCD_BUILD_FAILED;
}

// Compares device and inode numbers, so a clash is found even when an input and an output are
// spelled differently, e.g. through a relative path or a hard link.
bool CVcdXmlBuild::OutputsSpareInputs(const CVcdObj& project) {
    // The inputs are the XML file, each sequence's and each segment's source, and each custom file
    // that has a stream.
    std::vector<std::string> inputs{xmlPath};
    for (const auto& sequence : project.sequences)
        inputs.push_back(sequence->source->path());
    for (const auto& segment : project.segments)
        inputs.push_back(segment->source->path());
    for (const auto& file : project.customFiles)
        if (file->stream) inputs.push_back(file->stream->path());

    std::vector<std::string> outputs;
    for (const CVcdImage* sink : {sinks.sinkA, sinks.sinkB}) {
        if (!sink) continue;
        if (!sink->path().empty()) outputs.push_back(sink->path());
        const auto* images = dynamic_cast<const CVcdCdrDao*>(sink);
        if (!images || images->imgBase().empty()) continue;
        // Track 1, then each sequence's pregap and track.
        const int tracks = static_cast<int>(project.sequences.Size()) + 1;
        // With two sequences, tracks run from 1 to 3: the track 1 file plus a track name and a
        // pregap name for tracks 2 and 3, five names in all.
        for (int track = 1; track <= tracks; ++track) {
            outputs.push_back(images->ImageFileName(track, false));
            if (track > 1) outputs.push_back(images->ImageFileName(track, true));
        }
    }

    bool ok = true;
    for (const std::string& output : outputs) {
        struct stat out {};
        // An output that does not exist yet cannot overwrite anything and is skipped; an input
        // that stat cannot read is skipped as well.
        if (::stat(output.c_str(), &out) != 0) continue;
        for (const std::string& input : inputs) {
            struct stat in {};
            if (::stat(input.c_str(), &in) != 0 || in.st_dev != out.st_dev ||
                in.st_ino != out.st_ino)
                continue;
            // Every clashing pair is logged, not just the first, before the build is refused.
            Error("the image file `%s' is the input file `%s' -- it is not overwritten",
                  output.c_str(), input.c_str());
            ok = false;
        }
    }
    return ok;
}

void CVcdXmlBuild::ShowHelp(bool brief) {
    Log(VCD_LOG_RAW, "%s %s(%s)\n", programName.c_str(), kVcdBuilderVersion, kVcdBuilderPlatform);
    // The lowercased program name, at most 31 characters, is the command shown in the usage lines.
    const std::string name = Lower(programName, 31);
    const char* n = name.c_str();
    if (brief) {
        Log(VCD_LOG_RAW, " Usage:  ('[...]'=optional, '<...>'=required)\n");
        Log(VCD_LOG_RAW, " %s [/?] | [-h] | [/help] | [/u] | [-usage]\n", n);
        Log(VCD_LOG_RAW, " %s [-V] | [/version]\n", n);
        Log(VCD_LOG_RAW, " %s </x <PATH>>  [-i tocimg | cuebin | nrg]  [/c <PATH>]\n", n);
        Log(VCD_LOG_RAW,
            "      [-bin-file <PATH>]  [/sector-2336]  [-p]  [/gui]  [/v <1 | 2 | 3>]\n");
        Log(VCD_LOG_RAW, "\n");
        Log(VCD_LOG_RAW, " remark -- Only with 'cuebin'|'bincue' and 'tocimg'|'imgtoc' :\n");
        Log(VCD_LOG_RAW,
            "   If the 'bin'-param has not been entered but the 'cue' has, the same\n");
        Log(VCD_LOG_RAW,
            "   path-base for the 'bin'|'img-base' as with the 'cue'-param will be used.\n");
        Log(VCD_LOG_RAW, "   eg.: if ((cue == \"D:\\IMG\\videocd.cue\") && (bin == NULL))\n");
        Log(VCD_LOG_RAW,
            "          then the 'bin' will be for 'cuebin' \"D:\\IMG\\videocd.bin\"\n");
        Log(VCD_LOG_RAW, "          or the 'img-base' will be for 'imgtoc' \"D:\\IMG\\videocd\"\n");
        return;
    }
    Log(VCD_LOG_RAW, "Written by the Pellam developers.\n");
    Log(VCD_LOG_RAW, "Free software; see the licence that came with it.\n");
    Log(VCD_LOG_RAW,
        "This program takes a XML to build a (S)VCD with ISO9660-2 characteristics.\n");
    Log(VCD_LOG_RAW, "\n");
    Log(VCD_LOG_RAW, "Usage: %s [OPTION...] (paramters should begin with '-' or '/')\n", n);
    Log(VCD_LOG_RAW, " [x|XML]        <PATH>    specify xml-input file to use\n");
    Log(VCD_LOG_RAW, " [i|image-type] <TYPE>    specify image type for output, possible values:\n");
    Log(VCD_LOG_RAW, "                           'cuebin'|'bincue', 'tocimg'|'imgtoc', 'nrg'\n");
    Log(VCD_LOG_RAW, "                           (default: 'cuebin').\n");
    Log(VCD_LOG_RAW,
        " [c|cue-file]   <PATH>    specify file for output (default: '.\\videocd.cue')\n");
    Log(VCD_LOG_RAW,
        "                           use this also for your 'toc'-file, ignored with NRG\n");
    Log(VCD_LOG_RAW,
        " [b|bin-file]   <PATH>    specify file for output (default: '.\\videocd.bin')\n");
    Log(VCD_LOG_RAW,
        "                           use this also for your 'img'-base and 'nrg'-file\n");
    Log(VCD_LOG_RAW,
        " [s|sector-2336]          use 2336 byte sectors for output (ignored with 'nrg')\n");
    Log(VCD_LOG_RAW, " [p|progress]             show progress\n");
    Log(VCD_LOG_RAW, " [v|verbose]    [LEVEL]   be verbose '1'=Normal, '2'=Debug, '3'=Silent\n");
    Log(VCD_LOG_RAW,
        "                           level 3 only shows critical messages and warnings\n");
    Log(VCD_LOG_RAW, "                           (default: level 1)\n");
    Log(VCD_LOG_RAW, " [g|gui]                  enable GUI mode\n");
    Log(VCD_LOG_RAW,
        " [V|version]              display version and copyright information and exit\n");
    Log(VCD_LOG_RAW, "Help options:\n");
    Log(VCD_LOG_RAW, " [?|h|help]               Show this help message\n");
    Log(VCD_LOG_RAW, " [u|usage]                Display brief usage message");
}

// Keeps the caller's cancel pointer, as given, in the inherited cancelFlag field.
CVcdBurnerBuild::CVcdBurnerBuild(platform::HWND window_, unsigned message_,
                                 const VcdBuildOptions& options_, int* cancel)
    : CVcdXmlBuild(window_, message_, options_) {
    cancelFlag = cancel;
}

// Progress reports go straight to ReportScan and ReportWrite, whose results are returned
// unchanged.
int CVcdBurnerBuild::OnScanProgress(const VcdScanProgress* report) {
    return ReportScan(report);
}
int CVcdBurnerBuild::OnWriteProgress(const VcdWriteProgress* report) {
    return ReportWrite(report);
}

// The checks run in order: a null window is replaced by the active window, then the message name
// must be non-empty, the options non-null and the registered message nonzero; each failure returns
// VCD_BUILD_BAD_PARAMETERS before any builder exists.
std::int32_t VcdBuildImage(platform::HWND window, const char* messageName,
                           const VcdBuildOptions* options, int* cancelFlag) {
    if (!window) window = platform::GetActiveWindow();
    if (!window) return VCD_BUILD_BAD_PARAMETERS;
    if (!messageName || !*messageName || !options) return VCD_BUILD_BAD_PARAMETERS;
    unsigned message = platform::RegisterWindowMessage(messageName);
    if (message == 0) return VCD_BUILD_BAD_PARAMETERS;

    std::int32_t result;
    try {
        auto build = std::make_unique<CVcdBurnerBuild>(window, message, *options, cancelFlag);
        result = build ? build->Run() : VCD_BUILD_NO_BUILDER;
    } catch (...) {
        // A failure of the build itself (out of memory, a library throwing) must not take the
        // host down with it.
        result = VCD_BUILD_EXCEPTION;
    }
    return result;
}
