/*
 * A thread accepts connections on the loopback, opens one to the server for each, and keeps a pair
 * of Way queues per connection. A pass of run() waits for a socket, the wake pipe or the first due
 * time, then accepts, reads bytes into the queues with their due times, writes what is due and
 * closes finished pairs. The constructor has the port known before it starts the thread. The
 * destructor joins the thread before it closes the descriptors both use.
 */
#include "delayrelay.h"

#include "platform/error.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One direction of one connection: what was read and when it may go on.
struct Way {
    int from = -1;
    int to = -1;
    // Due times ascend, since each is a steady clock's reading plus the same delay, so the front
    // is the first due.
    std::deque<std::pair<Clock::time_point, std::string>> held;
    bool ended = false; // the sender closed: the receiver's side is shut once everything held went on
    bool shut = false;
};

void noDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A write may take only part of the bytes, so the rest is offered again from done. False means the
// connection failed, perhaps part way.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    noDelay(fd);
    return fd;
}

} // namespace

// Halving after the change to nanoseconds keeps odd values exact: 25 us gives 12500 ns each way.
DelayRelay::DelayRelay(quint16 serverPort, std::chrono::microseconds roundTrip)
    : serverPort_(serverPort), oneWay_(std::chrono::duration_cast<std::chrono::nanoseconds>(roundTrip) / 2) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind picks a free one and getsockname reads it back into this same
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        throw platform::Error(QStringLiteral("The delaying relay cannot listen on the loopback"));
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

DelayRelay::~DelayRelay() {
    // The flag goes first: the byte then ends a ppoll that might wait for ever, and the loop finds
    // stop_ set. Bytes still held and not yet due are dropped.
    stop_ = true;
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void DelayRelay::run() {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Entries i and i + 1, with i even, hold the same two sockets swapped, so they are added and
    // erased together.
    std::vector<std::unique_ptr<Way>> ways; // client to server, server to client, client to server...
    std::vector<char> buffer(64 * 1024);
    while (!stop_) {
        std::vector<pollfd> watched{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Way i is watched at i + 2. An ended way gets -1, which ppoll skips; a closed sender
        // would otherwise report readable at once on every pass.
        for (const auto& way : ways)
            watched.push_back({way->ended ? -1 : way->from, POLLIN, 0});
        // Until the first held bytes are due, or for ever when none are held.
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> due;
        for (const auto& way : ways)
            if (!way->held.empty() && (!due || way->held.front().first < *due))
                due = way->held.front().first;
        // With 1.5 s left this becomes 1 s and 500000000 ns. An overdue time counts as 0, so ppoll
        // looks and returns at once.
        timespec wait{};
        if (due) {
            const auto left = std::max(std::chrono::nanoseconds(0), *due - now);
            wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
        }
        if (::ppoll(watched.data(), watched.size(), due ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
            break;
        if (watched[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client < 0 ? -1 : connectTo(serverPort_);
            if (server < 0) {
                if (client >= 0)
                    ::close(client);
            } else {
                noDelay(client);
                ways.push_back(std::make_unique<Way>(Way{client, server, {}, false, false}));
                ways.push_back(std::make_unique<Way>(Way{server, client, {}, false, false}));
            }
        }
        // Ways accepted in this pass have no entry in watched yet; the first bound leaves them for
        // the next pass.
        for (size_t i = 0; i + 2 < watched.size() && i < ways.size(); ++i) {
            Way& way = *ways[i];
            if (!(watched[i + 2].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(way.from, buffer.data(), buffer.size());
            if (n > 0)
                way.held.emplace_back(Clock::now() + oneWay_,
                                      std::string(buffer.data(), static_cast<size_t>(n)));
            else if (n == 0 || errno != EINTR)
                way.ended = true;
        }
        // Taken after the reads, so that with no delay the bytes just read go on in this same
        // pass.
        const Clock::time_point sendUntil = Clock::now();
        for (auto& way : ways) {
            while (!way->held.empty() && way->held.front().first <= sendUntil) {
                if (!writeAll(way->to, way->held.front().second))
                    way->ended = true;
                way->held.pop_front();
            }
            if (way->ended && way->held.empty() && !way->shut) {
                ::shutdown(way->to, SHUT_WR);
                way->shut = true;
            }
        }
        // A connection whose two ways ended is closed.
        for (size_t i = 0; i + 1 < ways.size();) {
            // Held bytes keep the pair open until they went on. The first way's two descriptors
            // are the whole connection, so closing them serves both ways.
            if (ways[i]->ended && ways[i + 1]->ended && ways[i]->held.empty() && ways[i + 1]->held.empty()) {
                ::close(ways[i]->from);
                ::close(ways[i]->to);
                ways.erase(ways.begin() + static_cast<std::ptrdiff_t>(i),
                           ways.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            } else {
                i += 2;
            }
        }
    }
    for (size_t i = 0; i + 1 < ways.size(); i += 2) {
        ::close(ways[i]->from);
        ::close(ways[i]->to);
    }
}
