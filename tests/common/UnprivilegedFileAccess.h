#pragma once
// File permissions as an ordinary user meets them, even in a test run as root:
// takes root's power to override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH)
// from the calling thread's effective set while the guard lives. Threads the
// calling thread starts meanwhile inherit the reduced set. Active() is false
// when the capabilities cannot be changed; the test then skips.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class UnprivilegedFileAccess {
  public:
    UnprivilegedFileAccess() {
        if (geteuid() != 0) {
            active_ = true;  // the permissions hold already
            return;
        }
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        }
        dropped_ = active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~UnprivilegedFileAccess() {
        if (dropped_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

    bool Active() const { return active_; }

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
    bool dropped_ = false;
};
