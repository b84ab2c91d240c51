#include "platform/statementdeadline.h"

#include "platform/error.h"
#include "platform/serverhandle.h"

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Armed {
    int socket; // a duplicate of the connection's: the driver may close its own while the exchange runs
    Clock::time_point deadline;
    bool reached = false;
};

// One thread for every connection: it sleeps until the nearest deadline of the exchanges armed.
class Watchdog {
public:
    static Watchdog& instance() {
        static Watchdog watchdog;
        return watchdog;
    }

    std::list<Armed>::iterator arm(int socket, Clock::time_point deadline) {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { watch(); });
        const auto armed = armed_.insert(armed_.end(), Armed{socket, deadline});
        // Deadlines come in the order they are armed: the thread needs waking only when it sleeps for good.
        if (deadline < wakeAt_)
            changed_.notify_one();
        return armed;
    }

    // Whether the deadline was reached before the exchange ended.
    bool disarm(std::list<Armed>::iterator armed) {
        const std::lock_guard lock(mutex_);
        const bool reached = armed->reached;
        ::close(armed->socket);
        armed_.erase(armed);
        return reached;
    }

private:
    Watchdog() = default;
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_one();
        }
        if (thread_.joinable())
            thread_.join();
    }

    void watch() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (Armed& armed : armed_) {
                if (armed.reached)
                    continue;
                if (armed.deadline <= now) {
                    armed.reached = true;
                    ::shutdown(armed.socket, SHUT_RDWR);
                } else if (armed.deadline < next) {
                    next = armed.deadline;
                }
            }
            wakeAt_ = next;
            if (next == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Armed> armed_;
    std::thread thread_;
    Clock::time_point wakeAt_ = Clock::time_point::max(); // when the thread wakes by itself next
    bool stopping_ = false;
};

int serverSocket(const QSqlDatabase& db) {
    pg_conn* const conn = serverHandle(db);
    return conn ? PQsocket(conn) : -1;
}

} // namespace

void bounded(const QSqlDatabase& db, const std::function<void()>& exchange, int boundMs) {
    const int socket = serverSocket(db);
    const int watched = socket >= 0 ? ::dup(socket) : -1;
    if (watched < 0) {
        exchange();
        return;
    }
    Watchdog& watchdog = Watchdog::instance();
    const auto armed = watchdog.arm(watched, Clock::now() + std::chrono::milliseconds(boundMs));
    try {
        exchange();
    } catch (const DatabaseError& error) {
        if (!watchdog.disarm(armed))
            throw;
        throw ConnectionLost(
            QStringLiteral("O servidor do banco de dados não respondeu em %1 s.").arg(boundMs / 1000));
    } catch (...) {
        watchdog.disarm(armed);
        throw;
    }
    watchdog.disarm(armed);
}

} // namespace platform
