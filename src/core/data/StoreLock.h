#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Which store file this running copy of the program may use. The first copy takes the shared
// store, guarded by a lock file beside it; a copy started while another holds that lock gets a
// store of its own in the same folder ("ORVEX2-<process id>.dat"), removed when it ends. A lock
// left by a copy that died is taken over.
class StoreLock {
public:
    explicit StoreLock(const QString &sharedPath);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // The store file to open.
    const QString &storePath() const { return m_storePath; }
    // True when another running copy holds the shared store and this one uses its own.
    bool isPrivate() const { return m_private; }

    // Removes a store file with the journal files SQLite may have left beside it.
    static bool RemoveStoreFile(const QString &path);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_storePath;
    bool m_private = false;
};
