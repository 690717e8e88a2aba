#pragma once

#include <QWidget>

namespace qv {

// An etched frame without caption around a region of the window. It sits
// behind the other controls and lets every click through to them. Its top
// line runs half a text line below the control's top, where the middle of a
// caption would be, as in a Windows group box.
class GroupFrame : public QWidget {
 public:
  explicit GroupFrame(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv
