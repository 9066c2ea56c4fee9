// OLV::Threading::RecursiveMutex_24_8: the kernel's recursive mutex.
#pragma once

#include "olv/kernel/Export.h"

#include <mutex>

namespace OLV::Threading {

class OLV_API RecursiveMutex_24_8 {
public:
    void lock() { mutex_.lock(); }
    bool tryLock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

    // BasicLockable names, so std::lock_guard works.
    bool try_lock() { return tryLock(); }

private:
    std::recursive_mutex mutex_;
};

} // namespace OLV::Threading
