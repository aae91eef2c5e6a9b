// What the About boxes of both programs show above their OK button: the program's icon beside
// its version line, then the links to the home page and to support, one under the other.
#pragma once

#include <QString>

class CHyperLinkLabel;
class QBoxLayout;
class QLabel;
class QWidget;

namespace controls {

// A line of the box: its text, its control's id (object name) and, for a link, the address.
struct AboutLine {
    QString text;
    QString id;
    QString address;
};

struct AboutParts {
    QLabel* version = nullptr;
    CHyperLinkLabel* home = nullptr;
    CHyperLinkLabel* support = nullptr;
};

// Adds the parts to `layout`, as children of `dialog`. The version is shown as plain text.
AboutParts AddAboutParts(QWidget* dialog, QBoxLayout* layout, const AboutLine& version,
                         const AboutLine& home, const AboutLine& support);

} // namespace controls
