/*
 * Maps integer handles to recursive mutexes through one table that has a mutex of its own. Taking
 * and releasing look the handle up under the table mutex and let go of it before touching the
 * lock, so a thread blocked on one lock does not stall calls on others.
 */
#include "locks.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {
struct Lock {
    std::recursive_mutex mutex;
};

std::mutex tableMutex;
std::map<int, std::shared_ptr<Lock>> table;
int nextHandle = 1;

// Returns a shared owner, so an entry erased from the table meanwhile still exists for the caller.
std::shared_ptr<Lock> find(int handle)
{
    std::lock_guard<std::mutex> g(tableMutex);
    auto it = table.find(handle);
    return it == table.end() ? nullptr : it->second;
}
} // namespace

int CmtNewLock(const char *, int, int *lockHandle)
{
    if (!lockHandle)
        return CMT_ERR_BAD_HANDLE;
    std::lock_guard<std::mutex> g(tableMutex);
    int h = nextHandle++;
    table[h] = std::make_shared<Lock>();
    *lockHandle = h;
    return 0;
}

int CmtGetLock(int lockHandle)
{
    auto l = find(lockHandle);
    if (!l)
        return CMT_ERR_BAD_HANDLE;
    l->mutex.lock();
    return 0;
}

int CmtReleaseLock(int lockHandle)
{
    auto l = find(lockHandle);
    if (!l)
        return CMT_ERR_BAD_HANDLE;
    l->mutex.unlock();
    return 0;
}

int CmtDiscardLock(int lockHandle)
{
    std::lock_guard<std::mutex> g(tableMutex);
    return table.erase(lockHandle) ? 0 : CMT_ERR_BAD_HANDLE;
}
