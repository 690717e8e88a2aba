#include "ui/qt/group_frame.h"

#include <qdrawutil.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace qv {

GroupFrame::GroupFrame(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void GroupFrame::paintEvent(QPaintEvent*) {
  const int top = std::max(0, QFontMetrics(font()).height() / 2 - 1);
  const QRect frame = rect().adjusted(0, top, 0, 0);
  if (frame.width() < 2 || frame.height() < 2) return;
  QPainter painter(this);
  // A dark line with a light one beside it: Windows' etched edge, the same in
  // every widget style.
  qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
}

}  // namespace qv
