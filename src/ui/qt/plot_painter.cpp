#include "ui/qt/plot_painter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <type_traits>
#include <vector>

namespace qv {
namespace {

QColor ToColor(plot::Rgb rgb) {
  return QColor(rgb.r, rgb.g, rgb.b);
}

QPointF ToPoint(plot::Point point) {
  return {point.x, point.y};
}

QRectF ToRect(const plot::Rect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

void PaintBox(QPainter& painter, const plot::Box& box) {
  painter.setPen(box.stroked ? QPen(ToColor(box.stroke), 1) : QPen(Qt::NoPen));
  painter.setBrush(box.filled ? QBrush(ToColor(box.fill)) : QBrush(Qt::NoBrush));
  painter.drawRect(ToRect(box.rect));
}

void PaintLine(QPainter& painter, const plot::Line& line) {
  QPen pen(ToColor(line.color), line.width);
  pen.setStyle(line.dashed ? Qt::DashLine : Qt::SolidLine);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.drawLine(ToPoint(line.from), ToPoint(line.to));
}

// A decimated trace zigzags between each pixel column's minimum and maximum.
// Stroked as one path, QPainter fills an outline that crosses itself
// thousands of times: 1.6 s for a 1920-pixel frame of a million rows. Short
// runs of points, joined by their round ends, take 2 % of that. A pen of one
// pixel or less is drawn cosmetic, on QPainter's fast path for thin lines:
// the list's pixels are the device's, so the width means the same.
constexpr std::size_t kSegmentsPerRun = 8;

void PaintPolyline(QPainter& painter, const plot::Polyline& polyline) {
  if (polyline.points.size() < 2) return;
  std::vector<QPointF> points;
  points.reserve(polyline.points.size());
  for (const plot::Point& point : polyline.points) points.push_back(ToPoint(point));
  QPen pen(ToColor(polyline.color), polyline.width);
  pen.setCosmetic(polyline.width <= 1);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (polyline.envelope) painter.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t start = 0; start + 1 < points.size(); start += kSegmentsPerRun) {
    const std::size_t count = std::min(kSegmentsPerRun + 1, points.size() - start);
    painter.drawPolyline(points.data() + start, static_cast<int>(count));
  }
  painter.restore();
}

void PaintLabel(QPainter& painter, const plot::Label& label) {
  QFont font = painter.font();
  font.setPixelSize(std::max(1, static_cast<int>(label.size + 0.5)));
  painter.setFont(font);
  painter.setPen(ToColor(label.color));
  const QString text = QString::fromUtf8(label.text.data(), static_cast<qsizetype>(label.text.size()));
  const double width = QFontMetricsF(font).horizontalAdvance(text);
  double start = 0;
  if (label.anchor == plot::Anchor::Middle) start = -width / 2;
  if (label.anchor == plot::Anchor::End) start = -width;
  // Drawn about its anchor point, so that turning it turns it about that point.
  painter.save();
  painter.translate(ToPoint(label.at));
  if (label.vertical) painter.rotate(-90);
  painter.drawText(QPointF(start, 0), text);
  painter.restore();
}

}  // namespace

void PaintDrawList(QPainter& painter, const plot::DrawList& list) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(QRectF(0, 0, list.width, list.height), ToColor(list.background));
  for (const plot::Item& item : list.items) {
    std::visit(
        [&painter](const auto& step) {
          using Step = std::decay_t<decltype(step)>;
          if constexpr (std::is_same_v<Step, plot::Box>) PaintBox(painter, step);
          if constexpr (std::is_same_v<Step, plot::Line>) PaintLine(painter, step);
          if constexpr (std::is_same_v<Step, plot::Polyline>) PaintPolyline(painter, step);
          if constexpr (std::is_same_v<Step, plot::Label>) PaintLabel(painter, step);
        },
        item);
  }
  painter.restore();
}

}  // namespace qv
