// Message boxes and beeps of the desktop.
#pragma once

#include "platform/message_boxes.h"

namespace platform {

// QMessageBox with the buttons and icon of the type, parented to the active window of the
// application; needs a QApplication. Called on another thread, the box is shown on the
// application's thread: an MB_OK box without waiting (IDOK), any other waits for the answer.
class QtMessageBoxes : public MessageBoxes {
  public:
    int Show(const std::string& text, const std::string& caption, unsigned type) override;
    void Beep(unsigned type) override;
    void CloseOpenBoxes() override;
};

} // namespace platform
