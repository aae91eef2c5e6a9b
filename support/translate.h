// Texts of the plain logic classes that a window shows. They are marked here for the translation
// files and translated only where a window shows them (platform/qt/ui_language.h), so that the
// logic stays free of Qt and its tests see the English texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Expands to the English source text; lupdate collects it as QT_TRANSLATE_NOOP. Every such text
// uses the context "Pellam" (kTrContext), the one the windows translate it with.
#define PELLAM_TR_NOOP(context, text) text

namespace support {

inline constexpr char kTrContext[] = "Pellam";

// Two texts as paragraphs of one; filled with TrFill, each is translated on its own.
inline constexpr char kTrParagraphs[] = "%1\n\n%2";

// The template with %1 .. %9 replaced by the arguments, in one pass (an argument that holds "%2"
// stays as it is). A % not followed by a digit of an argument stays.
std::string FillArgs(std::string_view marked, const std::vector<std::string>& args);

// A shown text made of a marked template: the English text, with the template remembered so that
// the window showing the text can find it again and show the translated template with the same
// arguments (TrFind).
std::string TrFill(const char* marked, std::initializer_list<std::string_view> args);

struct TrMatch {
    const char* marked = nullptr;
    std::vector<std::string> args; // args[0] stands for %1
};
// The remembered template and the arguments the text was made of; false when no template that
// TrFill was called with makes it.
bool TrFind(const std::string& text, TrMatch& out);

} // namespace support
