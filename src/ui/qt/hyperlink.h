#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace qv {

// A one-line link that the window paints itself: black in every state, not
// underlined, the hand pointer over it. Releasing the left button over it
// raises its event.
class Hyperlink : public QWidget {
 public:
  Hyperlink(const QString& text, QWidget* parent);

  QString text() const { return text_; }
  void setText(const QString& text);
  void setOnRelease(std::function<void()> onRelease) { onRelease_ = std::move(onRelease); }
  // What a release of the left button over the link does; assistive
  // technology's "press" does the same.
  void activate() {
    if (onRelease_) onRelease_();
  }

  // Width the text needs in the widget's font.
  int textWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString text_;
  std::function<void()> onRelease_;
};

}  // namespace qv
