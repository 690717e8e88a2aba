/*
 * Hides decoration widgets from assistive technology: marking sets a widget property, and a
 * factory, installed on first use, answers for marked widgets with an interface that has no text
 * and is invisible.
 */
#include "ui/qt/decoration.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace qv {
namespace {

constexpr char kDecorationProperty[] = "qvDecoration";

class DecorationAccessible : public QAccessibleWidget {
 public:
  explicit DecorationAccessible(QWidget* widget)
      : QAccessibleWidget(widget, QAccessible::StaticText) {}
  QString text(QAccessible::Text) const override { return {}; }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
  }
};

QAccessibleInterface* DecorationAccessibleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Returning nullptr for an unmarked widget leaves it to Qt's other factories.
  if (widget && widget->property(kDecorationProperty).toBool()) {
    return new DecorationAccessible(widget);
  }
  return nullptr;
}

void InstallFactoryOnce() {
  // The function-local static runs the installation once, so marking many widgets never registers
  // the factory twice.
  static const bool installed = [] {
    QAccessible::installFactory(DecorationAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace

void MarkAsDecoration(QWidget* widget) {
  InstallFactoryOnce();
  widget->setProperty(kDecorationProperty, true);
}

}  // namespace qv
