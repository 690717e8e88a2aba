/*
 * Reports changes in the set of port nodes in a folder. Each change to the folder restarts a
 * single-shot timer. When the timer fires, the current set of "tty*" and "rfcomm*" entries is
 * compared with the last one, and changed_ is called only when they differ.
 */
#include "ui/qt/port_watcher.h"

#include <QDir>
#include <utility>

namespace qv {

PortWatcher::PortWatcher(const QString& folder, std::function<void()> changed, QObject* parent)
    : QObject(parent), folder_(folder), changed_(std::move(changed)) {
  // Taken at construction, so nodes that are already there when watching starts are never reported
  // as new.
  nodes_ = PortNodes();
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] { Settled(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { FolderChanged(); });
  watcher_.addPath(folder_);
}

void PortWatcher::FolderChanged() {
  settle_.start();  // again from the start with every change
}

void PortWatcher::Settled() {
  QSet<QString> now = PortNodes();
  if (now == nodes_) return;
  nodes_ = std::move(now);
  changed_();
}

QSet<QString> PortWatcher::PortNodes() const {
  const QStringList names = QDir(folder_).entryList(
      {QStringLiteral("tty*"), QStringLiteral("rfcomm*")}, QDir::System | QDir::Files);
  return QSet<QString>(names.begin(), names.end());
}

}  // namespace qv
