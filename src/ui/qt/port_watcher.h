#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>

namespace qv {

// Tells when serial-port nodes ("tty…", "rfcomm…") come or go in a folder
// (/dev): once the folder has been quiet for kSettleMs, and only when the
// set of such nodes differs from the one last told. A device that is plugged
// in makes several nodes and links within a few milliseconds; other devices
// coming and going change nothing for the port list.
class PortWatcher : public QObject {
 public:
  static constexpr int kSettleMs = 300;

  PortWatcher(const QString& folder, std::function<void()> changed, QObject* parent);

 private:
  void FolderChanged();
  void Settled();
  QSet<QString> PortNodes() const;

  QString folder_;
  std::function<void()> changed_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  QSet<QString> nodes_;
};

}  // namespace qv
