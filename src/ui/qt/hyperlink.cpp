#include "ui/qt/hyperlink.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qv {

Hyperlink::Hyperlink(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void Hyperlink::setText(const QString& text) {
  text_ = text;
  update();
}

int Hyperlink::textWidth() const {
  // A slanted last letter ("/") may reach past its advance.
  const QFontMetrics metrics(font());
  return std::max(metrics.horizontalAdvance(text_), metrics.boundingRect(text_).right() + 1);
}

void Hyperlink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
}

void Hyperlink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      onRelease_) {
    onRelease_();
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace qv
