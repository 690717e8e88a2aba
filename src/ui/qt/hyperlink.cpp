/*
 * Hyperlink paints its own text, passes a left-button release inside its bounds to the callback
 * set with setOnRelease, and makes itself known to assistive technology. The first Hyperlink
 * constructed installs an accessible-interface factory, and from then on Qt asks that factory for
 * every object's interface. For Hyperlinks it gives the link role, the current text as name and
 * value, and a press action that runs activate(), the same callback a click runs.
 */
#include "ui/qt/hyperlink.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qv {

namespace {

// The link paints itself, so a screen reader learns of it only from here: its
// role, its text, and the press that follows it.
class HyperlinkAccessible : public QAccessibleWidget {
 public:
  explicit HyperlinkAccessible(Hyperlink* link) : QAccessibleWidget(link, QAccessible::Link) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name || t == QAccessible::Value) {
      return static_cast<Hyperlink*>(widget())->text();
    }
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<Hyperlink*>(widget())->activate();
  }
};

// Any object that is not a Hyperlink gets nullptr, so Qt goes on to its usual interfaces for it.
QAccessibleInterface* HyperlinkAccessibleFactory(const QString&, QObject* object) {
  if (auto* link = dynamic_cast<Hyperlink*>(object)) return new HyperlinkAccessible(link);
  return nullptr;
}

void InstallAccessibleFactoryOnce() {
  // A function-local static runs its initializer once, so constructing many links installs the
  // factory a single time.
  static const bool installed = [] {
    QAccessible::installFactory(HyperlinkAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace

Hyperlink::Hyperlink(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  InstallAccessibleFactoryOnce();
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(text_);
}

void Hyperlink::setText(const QString& text) {
  text_ = text;
  setAccessibleName(text_);
  update();
}

int Hyperlink::textWidth() const {
  // A slanted last letter ("/") may reach past its advance.
  const QFontMetrics metrics(font());
  // Both measures are taken: the advance for ordinary text, and the bounding box's right edge plus
  // one for a last glyph that overhangs it.
  return std::max(metrics.horizontalAdvance(text_), metrics.boundingRect(text_).right() + 1);
}

void Hyperlink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
}

void Hyperlink::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the rect does nothing, so moving off the link before letting go cancels the
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      onRelease_) {
    onRelease_();
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace qv
