#pragma once
// The receive buffer an ordinary user's socket gets: while this object lives, a
// socket asking for more than the system's limit (net.core.rmem_max) gets the
// limit, and asking past it is refused, as for a process without the right to.
// The tests run as the super-user on a machine whose own limit may have been
// raised; this gives any socket the process makes meanwhile the limit given here.
class TUserReceiveLimit {
 public:
  explicit TUserReceiveLimit(int rmemMax);
  ~TUserReceiveLimit();
  TUserReceiveLimit(const TUserReceiveLimit&) = delete;
  TUserReceiveLimit& operator=(const TUserReceiveLimit&) = delete;

  // The system's limit as the kernel ships it.
  static constexpr int kDefaultRmemMax = 212992;
};
