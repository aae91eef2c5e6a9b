/*
 * Builds the top of an About box: the icon resource 128, drawn at 32 by 32, beside a version label
 * that takes the row's spare width. The row is added to the caller's layout, and the home link and
 * then the support link go below it.
 */
#include "controls/about_parts.h"

#include "controls/art_resources.h"
#include "controls/hyperlink_label.h"

#include <QBoxLayout>
#include <QLabel>

namespace controls {

AboutParts AddAboutParts(QWidget* dialog, QBoxLayout* layout, const AboutLine& version,
                         const AboutLine& home, const AboutLine& support) {
    AboutParts parts;
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(dialog);
    icon->setPixmap(LoadIconResource(128).pixmap(32, 32));
    top->addWidget(icon);
    parts.version = new QLabel(version.text, dialog);
    parts.version->setObjectName(version.id);
    parts.version->setTextFormat(Qt::PlainText);
    top->addWidget(parts.version, 1);
    layout->addLayout(top);

    auto addLink = [&](const AboutLine& line) {
        auto* link = new CHyperLinkLabel(line.text, dialog);
        link->setObjectName(line.id);
        // Before the label is first shown this only stores the address; the tooltip and sizing are
        // applied on that first show.
        link->SetURL(line.address);
        layout->addWidget(link);
        return link;
    };
    parts.home = addLink(home);
    parts.support = addLink(support);
    return parts;
}

} // namespace controls
