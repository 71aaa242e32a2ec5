#include "platform/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace qova {

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    QString dir = folder.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                      : folder;
    if (dir.isEmpty()) dir = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(QDir(dir).filePath(name + ".lock"));
    lock_->setStaleLockTime(0);  // stale only when its owner is gone, never by age
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    return lock_->isLocked() || lock_->tryLock(0);
}

void SingleInstance::release() {
    if (lock_->isLocked()) lock_->unlock();
}

}  // namespace qova
