#include "engines/dvdauthor/system_author_dvd.h"

#include "engines/dvdauthor/dvdauthor_output.h"
#include "engines/dvdauthor/dvdauthor_project.h"
#include "engines/dvdauthor/segment_format.h"
#include "engines/tools/tool_process.h"
#include "platform/worker.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace engines {

namespace {

namespace fs = std::filesystem;

struct AuthorJob {
    platform::HWND window = nullptr;
    std::vector<std::string> segments;
    std::string output;
    bool pal = false, wide = false, letterBox = false;
    std::uint64_t ticket = 0; // of SystemDvdAuthor::tools_ when the job was given
};

// Every failure goes to stderr; the first is the reason the burner shows.
class FailureLog {
  public:
    explicit FailureLog(std::string& first) : first_(first) {}
    void operator()(const std::string& text) const;

  private:
    std::string& first_;
};

class SystemDvdAuthor : public DvdAuthor {
  public:
    ~SystemDvdAuthor() override;
    void AuthorDVD(AuthorDvdParam* param) override;
    std::string LastError() const override;
    void Abort() override;

  private:
    // The job on the worker thread: posts its end and keeps the reason of a failure.
    void RunJob(const AuthorJob& job);
    // False with the first reason of the failure in `error`.
    bool Run(const AuthorJob& job, std::string& error);
    // The control file and the links for dvdauthor in the staging folder; the total size of the
    // segments through total.
    bool Stage(const AuthorJob& job, const std::string& staging, const std::string& xmlPath,
               std::uint64_t& total, const FailureLog& log);
    // dvdauthor from the control file into dvd, its progress posted.
    bool RunDvdauthor(const AuthorJob& job, const std::string& dvd, const std::string& xmlPath,
                      std::uint64_t total, const FailureLog& log);
    // The folders dvdauthor made moved into the output folder, when they are complete.
    bool Install(const std::string& dvd, const std::string& output, const FailureLog& log);
    void Post(const AuthorJob& job, unsigned wParam, platform::LPARAM lParam = 0);
    bool Stopping() const { return stopping_; }

    mutable std::mutex lock_; // guards lastError_
    std::string lastError_;
    ToolRunner tools_;
    std::atomic<bool> stopping_{false};
    platform::Worker worker_;
};

void FailureLog::operator()(const std::string& text) const {
    std::fprintf(stderr, "DVDAuthor: %s\n", text.c_str());
    if (first_.empty()) first_ = text;
}

// Staging folder and what it owns; removed with everything in it when the job ends.
class Staging {
  public:
    explicit Staging(const std::string& output) {
        std::string pattern = output + "/.authoring-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data())) path_ = name.data();
    }
    ~Staging() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

} // namespace

SystemDvdAuthor::~SystemDvdAuthor() {
    stopping_ = true;
    tools_.Abort();
    worker_.Stop();
}

void SystemDvdAuthor::Post(const AuthorJob& job, unsigned wParam, platform::LPARAM lParam) {
    if (!Stopping()) platform::PostMessage(job.window, WM_AUTHOR_EVENT, wParam, lParam);
}

void SystemDvdAuthor::AuthorDVD(AuthorDvdParam* param) {
    if (!param) return;
    // The job works on its own copy: nothing of the record is read after the call.
    AuthorJob job;
    job.window = param->window;
    job.segments = param->segments;
    job.output.assign(param->outputFolder,
                      ::strnlen(param->outputFolder, sizeof param->outputFolder));
    if (job.output.size() == sizeof param->outputFolder) job.output.clear(); // no terminator
    job.pal = param->tvSystem == 1;
    job.wide = param->aspect == 1;
    job.letterBox = param->letterBox == 1;
    job.ticket = tools_.Ticket();
    if (worker_.Post([this, job] { RunJob(job); }) != platform::WorkerResult::kPosted) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            lastError_ = "no thread for the authoring";
        }
        Post(job, kAuthorFailed);
    }
}

void SystemDvdAuthor::RunJob(const AuthorJob& job) {
    std::string error;
    if (Run(job, error)) {
        Post(job, kAuthorCreatingImage, 100);
        Post(job, kAuthorMayClose);
        Post(job, kAuthorSucceeded);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        lastError_ = error;
    }
    Post(job, kAuthorFailed);
}

void SystemDvdAuthor::Abort() {
    tools_.Abort();
}

std::string SystemDvdAuthor::LastError() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastError_;
}

bool SystemDvdAuthor::Run(const AuthorJob& job, std::string& error) {
    const FailureLog log(error);
    if (job.segments.empty() || job.output.empty()) {
        log("no segments or no output folder");
        return false;
    }
    std::string output = job.output;
    while (output.size() > 1 && output.back() == '/')
        output.pop_back();
    std::error_code ec;
    fs::path videoTs = fs::path(output) / "VIDEO_TS";
    if (fs::exists(videoTs, ec)) {
        // dvdauthor would add a title set to it; an old DVD is not ours to mix with.
        log(videoTs.string() + " exists already");
        return false;
    }
    bool madeOutput = !fs::exists(output, ec);
    fs::create_directories(output, ec);
    bool ok = false;
    {
        Staging staging(output);
        if (staging.Path().empty()) {
            log("cannot make a staging folder in " + output);
        } else {
            std::string xmlPath = staging.Path() + "/project.xml";
            std::string dvd = staging.Path() + "/dvd";
            std::uint64_t total = 0;
            ok = Stage(job, staging.Path(), xmlPath, total, log) &&
                 RunDvdauthor(job, dvd, xmlPath, total, log) && Install(dvd, output, log);
        }
    }
    if (!ok && madeOutput && fs::is_empty(output, ec)) fs::remove(output, ec);
    return ok;
}

bool SystemDvdAuthor::Stage(const AuthorJob& job, const std::string& staging,
                            const std::string& xmlPath, std::uint64_t& total,
                            const FailureLog& log) {
    DvdauthorProject project;
    project.pal = job.pal;
    project.wide = job.wide;
    project.letterBox = job.letterBox;
    std::error_code ec;
    fs::create_directory(staging + "/in", ec);
    for (std::size_t i = 0; i < job.segments.size(); ++i) {
        const std::string& segment = job.segments[i];
        std::error_code sizeError;
        std::uintmax_t size = fs::file_size(segment, sizeError);
        if (!sizeError) total += size;
        // The project's format would be stamped over a stream that differs (its aspect flag
        // rewritten): such a disc would not describe its files, so none is made.
        std::optional<SegmentFormat> format = ReadSegmentFormat(segment);
        if (format && (format->pal != job.pal || format->wide != job.wide)) {
            log(segment + " is " + DescribeFormat(format->pal, format->wide) +
                ", but the disc is set to " + DescribeFormat(job.pal, job.wide) + ".");
            return false;
        }
        std::string vob = segment;
        if (!IsPlainVobPath(vob)) {
            // A name the control file cannot carry as it is goes by a plain link.
            char name[32];
            std::snprintf(name, sizeof name, "/in/%05zu.mpg", i);
            vob = staging + name;
            std::error_code linkError;
            fs::create_symlink(fs::absolute(segment, linkError), vob, linkError);
        }
        project.vobs.push_back(vob);
        project.chapterAt.push_back(StartsSourceFile(segment));
    }
    if (const auto xml = MakeDvdauthorXml(project); !xml || !WriteFile(xmlPath, *xml)) {
        log("cannot write " + xmlPath);
        return false;
    }
    return true;
}

bool SystemDvdAuthor::RunDvdauthor(const AuthorJob& job, const std::string& dvd,
                                   const std::string& xmlPath, std::uint64_t total,
                                   const FailureLog& log) {
    DvdauthorOutput reader(total);
    bool vobsDone = false;
    ToolRunner::Result run = tools_.Run(
        {"dvdauthor", "-o", dvd, "-x", xmlPath},
        [&](const std::string& line) {
            std::optional<AuthorProgress> p = reader.Feed(line);
            if (!p) return;
            if (p->stage == kAuthorCreatingImage && !vobsDone) Post(job, kAuthorBuildingVobs, 100);
            vobsDone = p->stage == kAuthorCreatingImage;
            Post(job, p->stage, p->percent);
        },
        job.ticket);
    if (!run.error.empty() || run.status == -1) {
        log(run.aborted ? std::string("stopped") : run.error);
        return false;
    }
    if (reader.Failed()) log(reader.ErrorText());
    if (run.status != 0) log("dvdauthor ended with status " + std::to_string(run.status));
    if (run.aborted) log("stopped");
    return run.status == 0 && !reader.Failed() && !Stopping() && !run.aborted;
}

bool SystemDvdAuthor::Install(const std::string& dvd, const std::string& output,
                              const FailureLog& log) {
    std::error_code ec;
    fs::path built = fs::path(dvd) / "VIDEO_TS";
    if (!(fs::is_regular_file(built / "VIDEO_TS.IFO", ec) &&
          fs::is_regular_file(built / "VTS_01_0.IFO", ec))) {
        log("dvdauthor wrote no complete VIDEO_TS");
        return false;
    }
    fs::rename(built, fs::path(output) / "VIDEO_TS", ec);
    if (ec) {
        log("cannot move VIDEO_TS into " + output + ": " + ec.message());
        return false;
    }
    fs::path audioTs = fs::path(output) / "AUDIO_TS";
    fs::path builtAudio = fs::path(dvd) / "AUDIO_TS";
    if (fs::is_directory(builtAudio, ec)) fs::rename(builtAudio, audioTs, ec);
    if (!fs::is_directory(audioTs, ec)) fs::create_directory(audioTs, ec);
    return true;
}

std::unique_ptr<DvdAuthor> MakeSystemDvdAuthor() {
    return std::make_unique<SystemDvdAuthor>();
}

} // namespace engines
