// The marked templates of the logic's shown texts: filled in English, and found again from the
// finished text so that a window can show it translated.
#include "support/translate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FillArgs, ReplacesEachNumberedArgumentOnceAndLeavesTheRest) {
    struct Case {
        const char* marked;
        std::vector<std::string> args;
        const char* filled;
    } cases[] = {
        {"Burning... %1%", {"45.20"}, "Burning... 45.20%"},
        {" %1 file(s), Size: %2MB", {"3", "12.5"}, " 3 file(s), Size: 12.5MB"},
        // A translation may put the arguments in another order.
        {"%2 in %1", {"a", "b"}, "b in a"},
        // An argument that holds a placeholder is not filled again.
        {"%1 and %2", {"%2", "x"}, "%2 and x"},
        // A number without an argument, and a % without a number, stay.
        {"%1 %3 100%", {"a"}, "a %3 100%"},
        {"%", {}, "%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(support::FillArgs(c.marked, c.args), c.filled) << c.marked;
}

TEST(TrFill, TheFinishedTextLeadsBackToItsTemplateAndArguments) {
    static const char kElapsed[] = "Elapsed Time : %1";
    static const char kOpen[] = "Can't open:\n%1\n%2";
    static const char kBurning[] = "Burning... %1%";
    static const char kBurningBlank[] = "Burning... %1% ";
    EXPECT_EQ(support::TrFill(kElapsed, {"00:03:07.0"}), "Elapsed Time : 00:03:07.0");
    EXPECT_EQ(support::TrFill(kOpen, {"/a (b)/c*.mpg", "No such file"}),
              "Can't open:\n/a (b)/c*.mpg\nNo such file");
    support::TrFill(kBurning, {"1"});
    support::TrFill(kBurningBlank, {"1"});
    // Paragraphs first: a later template with paragraphs of its own must still be found whole.
    static const char kFolder[] = "The folder \"%1\" holds a line break.\n\n%2";
    support::TrFill(support::kTrParagraphs, {"a", "b"});
    support::TrFill(kFolder, {"x", "y"});

    struct Case {
        const char* text;
        const char* marked;
        std::vector<std::string> args;
    } cases[] = {
        {"Elapsed Time : 01:00:00.5", kElapsed, {"01:00:00.5"}},
        // Characters a pattern would read as its own (brackets, stars, dots) are plain text.
        {"Can't open:\n/x [1]/y+.mpg\nDenied", kOpen, {"/x [1]/y+.mpg", "Denied"}},
        // Two templates that differ only by a trailing blank each find their own.
        {"Burning... 45%", kBurning, {"45"}},
        {"Burning... 45% ", kBurningBlank, {"45"}},
        {"The folder \"/a\nb\" holds a line break.\n\nPlease choose another.",
         kFolder,
         {"/a\nb", "Please choose another."}},
        // Joined paragraphs come apart one at a time.
        {"First.\n\nSecond.\n\nThird.", support::kTrParagraphs, {"First.", "Second.\n\nThird."}},
    };
    for (const Case& c : cases) {
        support::TrMatch match;
        ASSERT_TRUE(support::TrFind(c.text, match)) << c.text;
        EXPECT_EQ(match.marked, c.marked) << c.text;
        EXPECT_EQ(match.args, c.args) << c.text;
    }
    support::TrMatch none;
    EXPECT_FALSE(support::TrFind("Elapsed Time: 1", none));
    EXPECT_FALSE(support::TrFind("/home/user/Elapsed Time : x/clip.mpg\n", none));
}

} // namespace
