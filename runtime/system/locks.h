// Process-local locks addressed by handle. A thread that holds a lock may
// take it again; each take needs its own release.
#pragma once

int CmtNewLock(const char *lockName, int options, int *lockHandle);
int CmtGetLock(int lockHandle);
int CmtReleaseLock(int lockHandle);
int CmtDiscardLock(int lockHandle);

// Error codes of the lock calls.
enum { CMT_ERR_BAD_HANDLE = -14001, CMT_ERR_NOT_OWNER = -14002 };

// RAII helper for code that takes a Cmt lock for a scope.
class CmtLockGuard {
public:
    explicit CmtLockGuard(int handle) : handle_(handle) { CmtGetLock(handle_); }
    ~CmtLockGuard() { CmtReleaseLock(handle_); }
    CmtLockGuard(const CmtLockGuard &) = delete;
    CmtLockGuard &operator=(const CmtLockGuard &) = delete;
private:
    int handle_;
};
