/*
 * Declares the listener that receives the answers and the service that gives them. The service
 * keeps the set of loaded placements and shares settings, network, event queue and screen with the
 * other services through ServiceCore. Each request names its own listener, so different requests
 * may answer to different objects.
 */
#pragma once
// The local video-ads service: one listener-driven placement SDK. Shows its
// placements as a full-screen test video on the shared screen layer.

#include <memory>
#include <set>
#include <string>

#include "platform/services/ServiceCore.h"

namespace bt {

enum class VideoAdsInitError { Internal, InvalidArgument, AdBlockerDetected };
enum class VideoAdsLoadError { Initialize, Internal, InvalidArgument, NoFill, Timeout };
// The service itself reports NotInitialized, NotReady and AlreadyShowing, tested in that order.
enum class VideoAdsShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection, AlreadyShowing, Internal };
enum class VideoAdsShowCompletion { Skipped, Completed, Unknown };

// Each callback has an empty body, so a listener overrides just those it needs.
class VideoAdsListener {
 public:
  virtual ~VideoAdsListener() = default;
  virtual void onInitializationComplete() {}
  virtual void onInitializationFailed(VideoAdsInitError, const std::string&) {}
  virtual void onAdLoaded(const std::string&) {}
  virtual void onAdFailedToLoad(const std::string&, VideoAdsLoadError, const std::string&) {}
  virtual void onShowFailure(const std::string&, VideoAdsShowError, const std::string&) {}
  virtual void onShowStart(const std::string&) {}
  virtual void onShowClick(const std::string&) {}
  virtual void onShowComplete(const std::string&, VideoAdsShowCompletion) {}
};

// Must be owned by a shared_ptr: initialize and load post weak_from_this(), and without an owner
// that is empty and their answers are dropped.
class VideoAdsService : public std::enable_shared_from_this<VideoAdsService> {
 public:
  explicit VideoAdsService(std::shared_ptr<ServiceCore> core) : core_(std::move(core)) {}

  bool isInitialized() const { return initialized_; }
  bool isSupported() const { return core_->settings.videoSupported; }
  // Listeners are watched, not owned: a gone listener just misses its answer.
  void initialize(const std::string& gameId, bool testMode, std::weak_ptr<VideoAdsListener> listener);
  void load(const std::string& placement, std::weak_ptr<VideoAdsListener> listener);
  void show(const std::string& placement, std::weak_ptr<VideoAdsListener> listener);

  bool testMode() const { return testMode_; }
  const std::string& gameId() const { return gameId_; }
  bool isLoaded(const std::string& placement) const { return loaded_.count(placement) > 0; }
  int showRequests() const { return showRequests_; }

 private:
  std::shared_ptr<ServiceCore> core_;
  bool initialized_ = false;
  // True from an accepted initialize until its answer runs.
  bool initializing_ = false;
  bool testMode_ = false;
  std::string gameId_;
  // A set, so loading a placement twice still pays for one show.
  std::set<std::string> loaded_;
  // Counts refused shows too.
  int showRequests_ = 0;
};

}  // namespace bt
