/*
 * Tests that AddAboutParts puts an icon-and-version row above home and support links in a dialog's
 * layout, and returns those widgets. It also checks that each widget is named by its id, that the
 * version shows as plain text, and that each link keeps its text and URL.
 */
#include "controls/about_parts.h"

#include "controls/hyperlink_label.h"
#include "controls_test_app.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(AboutParts, IconAndVersionAboveTheTwoLinks) {
    // The shared QApplication must exist before any widget is built.
    ControlsTestApp();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // The version's third field is left empty, while each link passes its URL there.
    controls::AboutParts parts =
        controls::AddAboutParts(&dialog, layout, {"Pellam <b>2.1</b>", "1021", {}},
                                {"Visit Our Homepage", "1017", "http://example.org/"},
                                {"Technical Support", "1019", "mailto:help@example.org"});

    ASSERT_NE(parts.version, nullptr);
    ASSERT_NE(parts.home, nullptr);
    ASSERT_NE(parts.support, nullptr);
    // findChild searches by object name, so these lines show each id string became its widget's
    // name.
    EXPECT_EQ(dialog.findChild<QLabel*>("1021"), parts.version);
    EXPECT_EQ(dialog.findChild<CHyperLinkLabel*>("1017"), parts.home);
    EXPECT_EQ(dialog.findChild<CHyperLinkLabel*>("1019"), parts.support);
    // A version is never read as markup.
    EXPECT_EQ(parts.version->text(), "Pellam <b>2.1</b>");
    EXPECT_EQ(parts.version->textFormat(), Qt::PlainText);
    EXPECT_EQ(parts.home->text(), "Visit Our Homepage");
    EXPECT_EQ(parts.home->GetURL(), "http://example.org/");
    EXPECT_EQ(parts.support->text(), "Technical Support");
    EXPECT_EQ(parts.support->GetURL(), "mailto:help@example.org");
    // The links keep the label's own underline rule; a program sets another if it wants.
    EXPECT_EQ(parts.home->GetUnderline(), LINK_UNDERLINE_HOVER);

    // Row of icon and version first, then home, then support.
    ASSERT_EQ(layout->count(), 3);
    // The first item is a nested layout, not a widget; qobject_cast yields null otherwise, which
    // the assert stops on.
    auto* top = qobject_cast<QHBoxLayout*>(layout->itemAt(0)->layout());
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->count(), 2);
    auto* icon = qobject_cast<QLabel*>(top->itemAt(0)->widget());
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(top->itemAt(1)->widget(), parts.version);
    EXPECT_EQ(layout->itemAt(1)->widget(), parts.home);
    EXPECT_EQ(layout->itemAt(2)->widget(), parts.support);
}

} // namespace
