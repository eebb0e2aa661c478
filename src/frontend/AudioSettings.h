#pragma once
// Music and sound switches: the surviving menu music (MusicOn) and the
// settings panel of the other scenes (Setting_managment). "music" and "sound"
// hold 0 for on and 1 for off; each button's first child is its on-mark.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioSource.h"
#include "platform/ui/Button.h"

namespace bt {

class MusicOn : public Component {
 public:
  static Ref<MusicOn> instance;
  Ref<Button> Music_b;
  Ref<Button> Sounds_b;

  static MusicOn* Instance() { return instance.get(); }

  void music_handle();
  void music_on();
  void music_off();
  void Sound_handle();
  void sound_on();
  void sound_off();

  static void reflect(Reflector<MusicOn>& r);

 protected:
  void start() override;
};

class Setting_managment : public Component {
 public:
  Ref<Button> Music_b;
  Ref<Button> Sounds_b;
  Ref<AudioSource> Music_source;
  bool mainscene = false;

  void music_handle();
  void music_on();
  void music_off();
  void Sound_handle();
  void sound_on();
  void sound_off();

  static void reflect(Reflector<Setting_managment>& r);

 protected:
  void start() override;
};

}  // namespace bt
