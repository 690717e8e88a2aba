#pragma once

#include <QWidget>

namespace qv {

// An etched frame without caption around a region of the window. It sits
// behind the other controls and lets every click through to them. As on the
// original system, its top line is drawn half a text line below the top of
// the control, where a caption's middle would be.
class GroupFrame : public QWidget {
 public:
  explicit GroupFrame(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv
