#pragma once
// Network reachability as the game sees it. The local services answer from
// their settings (and --offline); nothing is really sent anywhere.

namespace bt {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class NetworkService {
 public:
  explicit NetworkService(bool reachable = true) : reachable_(reachable) {}
  NetworkReachability reachability() const {
    return reachable_ ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
  }
  bool reachable() const { return reachable_; }
  void setReachable(bool on) { reachable_ = on; }

 private:
  bool reachable_;
};

// Display wishes of the game that the device layer applies (screen saver off).
struct DisplaySettings {
  bool neverSleep = false;
};

}  // namespace bt
