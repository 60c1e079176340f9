/*
 * Binds a loopback socket to port 0 so the system picks a free port, which the constructor reads
 * back and exposes through Port(). The thread waits for one connection, then floods it and reads
 * from it on the same poll loop until stop_ is set or the peer closes. The destructor sets stop_
 * and joins; every wait polls with a 50 ms timeout, so the thread sees the flag soon after.
 * WatchedArrivals() copies the times under the mutex while the thread appends to them.
 */
#pragma once
// A listening socket on 127.0.0.1 whose one connection gets weight lines, without
// pause, from a thread of its own. What the window sends is read; each time a
// watched command is among it, the time it came is kept.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TFloodingFarEnd {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TFloodingFarEnd(std::string watched = {}) : watched_(std::move(watched)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~TFloodingFarEnd() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  int Port() const { return port_; }
  // When each watched command came, in order.
  std::vector<Clock::time_point> WatchedArrivals() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
  }

 private:
  void Run() {
    pollfd accepting{listen_, POLLIN, 0};
    while (!stop_ && ::poll(&accepting, 1, 50) == 0) {
    }
    if (stop_) return;
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string lines;
    // One block of 4096 lines of 14 bytes each, whose first field runs from 100000 to 104095,
    // built once and resent whenever the socket can take more.
    for (int i = 0; i < 4096; ++i) lines += std::to_string(100000 + i) + ",2,0,0\r\n";
    char drain[4096];
    std::string heard;
    while (!stop_) {
      pollfd p{fd, POLLOUT | POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      if (p.revents & POLLIN) {
        const ssize_t n = ::recv(fd, drain, sizeof drain, MSG_DONTWAIT);
        // A read of zero bytes means the window closed its end.
        if (n == 0) break;
        if (n > 0) Heard(heard, std::string(drain, static_cast<std::size_t>(n)));
      }
      // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the benchmark process.
      if (p.revents & POLLOUT) ::send(fd, lines.data(), lines.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    ::close(fd);
  }
  void Heard(std::string& heard, const std::string& bytes) {
    if (watched_.empty()) return;
    heard += bytes;
    // Every match found in one read gets the same time.
    const Clock::time_point now = Clock::now();
    std::size_t at = 0;
    while ((at = heard.find(watched_)) != std::string::npos) {
      heard.erase(0, at + watched_.size());
      const std::lock_guard<std::mutex> lock(mutex_);
      arrivals_.push_back(now);
    }
    // Keeps a tail as long as the command, so a command split across two reads is still found.
    if (heard.size() > watched_.size()) heard.erase(0, heard.size() - watched_.size());
  }

  const std::string watched_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Clock::time_point> arrivals_;
};
