/*
 * Builds the About box from an AboutView: the translated caption, the version line and the two
 * link labels through controls::AddAboutParts, and an OK button that accepts the dialog.
 */
#include "burner/app/qt/about_dlg.h"

#include "controls/about_parts.h"
#include "controls/hyperlink_label.h"
#include "platform/qt/ui_language.h"
#include "skin/skin_engine.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(const AboutView& view, QWidget* parent) : QDialog(parent) {
    setObjectName("100");
    setWindowTitle(platform::TrText(view.caption));

    auto* layout = new QVBoxLayout(this);
    controls::AboutParts parts = controls::AddAboutParts(
        this, layout, {QString::fromStdString(view.versionText), "1021", {}},
        {platform::TrText(kHomePageLinkText), "1017", QString::fromStdString(view.homeUrl)},
        {platform::TrText(kSupportLinkText), "1019", QString::fromStdString(view.supportUrl)});
    // The two links are kept so their skin can be removed just below.
    m_home = parts.home;
    m_support = parts.support;
    // The links draw themselves; the skin's style would paint over their colours.
    skin::RemoveWindowSkin(m_home);
    skin::RemoveWindowSkin(m_support);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The width is kept at 300 pixels or more.
    setMinimumWidth(300);
}
