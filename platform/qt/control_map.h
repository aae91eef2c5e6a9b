// A description of the program's windows for tests that drive it from outside as a person does
// (real clicks and keys under a virtual X server): where each named control is on the screen and
// what it shows, which a driving tool cannot read from the X server. It only reads the widgets.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace platform {

// Keeps a JSON file up to date with the visible top-level windows: title, object name, X window
// id, frame-less geometry on the screen, whether active, and every visible named child with its
// class, geometry, enabled and focus state and text. The file is replaced whole, and only when
// its content changed; it is removed when the map ends.
class ControlMap : public QObject {
  public:
    explicit ControlMap(QString path, QObject* parent = nullptr);
    ~ControlMap() override;

    // The description as written to the file.
    static QByteArray Describe();

  private:
    void Update();

    QString m_path;
    QByteArray m_written;
    QTimer* m_timer = nullptr;
};

// The environment variable that names the folder of the maps; without it there is no map. Each
// process writes its own, "<program>-<pid>.json", so that a program it starts (which inherits
// the variable) writes beside it.
inline constexpr char kControlMapVariable[] = "PELLAM_CONTROL_MAP";
std::unique_ptr<ControlMap> StartControlMapFromEnvironment();

} // namespace platform
