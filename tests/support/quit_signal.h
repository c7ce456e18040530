// Raises a quit signal on the calling thread, a thread other than the
// interface thread, as a session manager's signal may land on any thread of
// the program. Directed at the caller itself, the handler runs there and then
// (ThreadSanitizer holds back a signal sent to the whole process until the
// thread that took it reaches a point of its choosing, which may be never).
#pragma once

#include <csignal>

#include <pthread.h>

inline void KillFromThisThread(int sig)
{
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    pthread_kill(pthread_self(), sig);
}
