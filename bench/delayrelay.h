#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <thread>

// A plant's network on the loopback: a TCP relay on 127.0.0.1 in front of the server's port that holds every
// byte for half the given round trip in each direction, in order, on a thread of its own (timed to the
// microsecond with ppoll, the thread's timer slack at its least). With a round trip of 0 it still relays,
// so that a run with and a run without delay differ only by the delay.
class DelayRelay {
public:
    DelayRelay(quint16 serverPort, std::chrono::microseconds roundTrip);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    quint16 port() const { return port_; }

private:
    void run();

    quint16 serverPort_;
    std::chrono::nanoseconds oneWay_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
