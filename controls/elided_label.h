// A one-line text that never widens its window: a text longer than the room it is given is
// shown elided in the middle, and the whole text becomes its tooltip.
#pragma once

#include <QLabel>
#include <QString>

class QFontMetrics;

// The text cut in its middle to fit `width` pixels of `metrics` ("..." where it was cut).
QString ElideMiddle(const QString& text, const QFontMetrics& metrics, int width);

class CElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit CElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // The whole text; text() returns it, the widget shows what fits.
    void SetFullText(const QString& text);
    // True when what is shown is shorter than the text.
    bool Elided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString Shown() const;
    void UpdateToolTip();
};
