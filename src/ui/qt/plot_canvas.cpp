/*
 * PlotCanvas turns wheel, mouse and key input into calls on a shared PlotSession, then paints
 * whatever frame the session builds for the current widget size. Press, move and release share
 * pressed_ and dragging_: a press arms them, movement past the drag distance switches to panning,
 * and a release without a drag sets a cursor. Wheel deltas build up in wheelRemainder_ until they
 * make whole notches. Each handler that changes the session ends in Changed(), which calls the
 * callback and then schedules a repaint.
 */
#include "ui/qt/plot_canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <optional>

#include "plot/plot_session.h"
#include "ui/qt/plot_painter.h"

namespace qv {
namespace {

// One wheel notch (120 eighths of a degree) shows this much of the span.
constexpr double kZoomPerNotch = 0.8;
constexpr int kNotch = 120;

std::optional<plot::PlotKey> PlotKeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Left:
      return plot::PlotKey::PanLeft;
    case Qt::Key_Right:
      return plot::PlotKey::PanRight;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // "+" without Shift on most layouts
      return plot::PlotKey::ZoomIn;
    case Qt::Key_Minus:
      return plot::PlotKey::ZoomOut;
    case Qt::Key_Home:
      return plot::PlotKey::FitAll;
    case Qt::Key_PageUp:
      return plot::PlotKey::PreviousPage;
    case Qt::Key_PageDown:
      return plot::PlotKey::NextPage;
    case Qt::Key_Comma:
      return plot::PlotKey::CursorLeft;
    case Qt::Key_Period:
      return plot::PlotKey::CursorRight;
    default:
      return std::nullopt;
  }
}

}  // namespace

PlotCanvas::PlotCanvas(plot::PlotSession& session, std::function<void()> changed, QWidget* parent)
    : QWidget(parent), session_(session), changed_(std::move(changed)) {
  // StrongFocus lets the canvas take keys after a click or Tab, which keyPressEvent relies on.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PlotCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintDrawList(painter, session_.Frame(width(), height()));
}

void PlotCanvas::wheelEvent(QWheelEvent* event) {
  wheelRemainder_ += event->angleDelta().y();
  // Two deltas of 60 reach 120 and give one notch with factor 0.8; -130 gives -1 notch (division
  // truncates toward zero), factor 1.25, keeping -10 for later.
  const int notches = wheelRemainder_ / kNotch;
  if (notches == 0) return;
  wheelRemainder_ -= notches * kNotch;
  session_.ZoomAt(event->position().x(), std::pow(kZoomPerNotch, notches));
  Changed();
}

void PlotCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  dragging_ = false;
  pressedAt_ = lastDragAt_ = event->position().toPoint();
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPoint at = event->position().toPoint();
  // Until the pointer has moved startDragDistance from the press, nothing pans and a release still
  // counts as a click.
  if (!dragging_ && (at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
  dragging_ = true;
  // The pan is the step since the last move, not since the press, so each pixel of motion pans
  // once.
  session_.PanBy(at.x() - lastDragAt_.x());
  lastDragAt_ = at;
  Changed();
}

void PlotCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // Releases of other buttons, or one with no press seen here, go to the base class untouched.
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  if (dragging_) return;
  // A click, not the end of a drag: it places a cursor.
  const int which = event->modifiers().testFlag(Qt::ShiftModifier) ? 1 : 0;
  session_.SetCursor(which, event->position().x());
  Changed();
}

void PlotCanvas::keyPressEvent(QKeyEvent* event) {
  const std::optional<plot::PlotKey> key = PlotKeyOf(*event);
  // Keys without a plot meaning are passed on, so the base class and parents still see them.
  if (!key) return QWidget::keyPressEvent(event);
  session_.Key(*key);
  Changed();
}

void PlotCanvas::Changed() {
  // The callback runs before update(), so texts it refreshes are current when the repaint follows.
  if (changed_) changed_();
  update();
}

}  // namespace qv
