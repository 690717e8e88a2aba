#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

namespace qv::plot {
class PlotSession;
}

namespace qv {

// The plot's picture: paints the session's frame at the widget's size and
// passes the mouse and the keys on to the session: the wheel zooms about the
// pointer, a drag pans, a click sets the first cursor and a Shift+click the
// second; arrows pan, + and - zoom, Home fits all, Page Up/Down change the
// page, "," and "." move the cursor. After each change `changed` is called
// (the window refreshes its texts), then the picture is repainted.
class PlotCanvas : public QWidget {
 public:
  PlotCanvas(plot::PlotSession& session, std::function<void()> changed, QWidget* parent);

  QSize sizeHint() const override { return {800, 450}; }
  QSize minimumSizeHint() const override { return {240, 160}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Changed();

  plot::PlotSession& session_;
  std::function<void()> changed_;
  QPoint pressedAt_;
  QPoint lastDragAt_;
  bool pressed_ = false;
  bool dragging_ = false;
  int wheelRemainder_ = 0;  // eighths of a degree short of a step
};

}  // namespace qv
