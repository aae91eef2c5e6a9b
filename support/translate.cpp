#include "support/translate.h"

#include <algorithm>
#include <mutex>
#include <regex>

namespace support {

namespace {

struct Template {
    const char* marked;
    std::regex pattern;
    std::vector<int> numbers; // the argument number of each captured group
    size_t literal = 0;       // characters besides the placeholders
};

// Filled by TrFill from any thread (a writer's thread may make a status text), read by the
// window's thread; a template is added once, on its first use.
struct Templates {
    std::mutex lock;
    std::vector<Template> all;
};

Templates& Remembered() {
    static Templates templates;
    return templates;
}

bool IsArgAt(std::string_view text, size_t i) {
    return text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
}

Template Compile(const char* marked) {
    static const std::string kSpecial = "\\^$.|?*+()[]{}";
    const std::string_view text(marked);
    std::string pattern;
    std::vector<int> numbers;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsArgAt(text, i)) {
            pattern += "([\\s\\S]*?)";
            numbers.push_back(text[i + 1] - '0');
            ++i;
            continue;
        }
        if (kSpecial.find(text[i]) != std::string::npos) pattern += '\\';
        pattern += text[i];
    }
    const size_t literal = text.size() - 2 * numbers.size();
    return {marked, std::regex(pattern), std::move(numbers), literal};
}

} // namespace

std::string FillArgs(std::string_view marked, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(marked.size());
    for (size_t i = 0; i < marked.size(); ++i) {
        if (IsArgAt(marked, i) && static_cast<size_t>(marked[i + 1] - '1') < args.size()) {
            out += args[marked[i + 1] - '1'];
            ++i;
        } else {
            out += marked[i];
        }
    }
    return out;
}

std::string TrFill(const char* marked, std::initializer_list<std::string_view> args) {
    Templates& t = Remembered();
    {
        std::lock_guard guard(t.lock);
        if (std::none_of(t.all.begin(), t.all.end(),
                         [&](const Template& k) { return k.marked == marked; }))
            t.all.push_back(Compile(marked));
    }
    return FillArgs(marked, std::vector<std::string>(args.begin(), args.end()));
}

bool TrFind(const std::string& text, TrMatch& out) {
    Templates& t = Remembered();
    std::lock_guard guard(t.lock);
    // The template with the most text of its own wins: a message with paragraphs of its own is
    // found as itself, not as two paragraphs joined.
    const Template* best = nullptr;
    std::smatch bestMatch;
    for (const Template& k : t.all) {
        std::smatch m;
        if ((!best || k.literal > best->literal) && std::regex_match(text, m, k.pattern)) {
            best = &k;
            bestMatch = std::move(m);
        }
    }
    if (!best) return false;
    out.marked = best->marked;
    out.args.clear();
    for (size_t g = 0; g < best->numbers.size(); ++g) {
        const size_t n = static_cast<size_t>(best->numbers[g]);
        if (out.args.size() < n) out.args.resize(n);
        out.args[n - 1] = bestMatch[g + 1].str();
    }
    return true;
}

} // namespace support
