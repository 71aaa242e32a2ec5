#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace qova {

// One running client per user: a lock file in the user's runtime folder. A lock left by a
// process that no longer runs is taken over.
class SingleInstance {
  public:
    // `folder` empty means the user's runtime folder.
    explicit SingleInstance(const QString& name, const QString& folder = {});
    ~SingleInstance();

    // True when this process now holds the lock; false when another instance runs.
    bool acquire();
    // Gives the lock up before the program ends without unwinding.
    void release();

  private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace qova
