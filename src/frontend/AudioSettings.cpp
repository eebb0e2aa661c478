#include "frontend/AudioSettings.h"

#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace bt {

namespace {
void setMark(const Ref<Button>& b, bool on) {
  if (Button* button = b.get()) {
    if (Transform* mark = button->transform().child(0)) mark->gameObject().setActive(on);
  }
}
void setSource(AudioSource* s, bool on) {
  if (s) s->setEnabled(on);
}
}  // namespace

Ref<MusicOn> MusicOn::instance;

void MusicOn::reflect(Reflector<MusicOn>& r) {
  r.field("Music_b", &MusicOn::Music_b)
      .field("Sounds_b", &MusicOn::Sounds_b)
      .op("music_handle", &MusicOn::music_handle)
      .op("music_on", &MusicOn::music_on)
      .op("music_off", &MusicOn::music_off)
      .op("Sound_handle", &MusicOn::Sound_handle)
      .op("sound_on", &MusicOn::sound_on)
      .op("sound_off", &MusicOn::sound_off);
}

void MusicOn::start() {
  PrefStore& prefs = prefsOf(world());
  if (prefs.getInt(keys::Music) != 0) music_off(); else music_on();
  if (prefs.getInt(keys::Sound) != 0) sound_off(); else sound_on();
  if (MusicOn* other = instance.get(); other && other != this) world().destroy(other->gameObject());
  instance = ref<MusicOn>();
  world().dontDestroyOnLoad(gameObject());
}

void MusicOn::music_handle() {
  auto* s = gameObject().getComponent<AudioSource>();
  if (s && s->enabled()) music_off(); else music_on();
}
void MusicOn::music_on() {
  setSource(gameObject().getComponent<AudioSource>(), true);
  setMark(Music_b, true);
  prefsOf(world()).setInt(keys::Music, 0);
}
void MusicOn::music_off() {
  setSource(gameObject().getComponent<AudioSource>(), false);
  setMark(Music_b, false);
  prefsOf(world()).setInt(keys::Music, 1);
}
void MusicOn::Sound_handle() {
  if (prefsOf(world()).getInt(keys::Sound) != 0) sound_on(); else sound_off();
}
void MusicOn::sound_on() {
  setMark(Sounds_b, true);
  prefsOf(world()).setInt(keys::Sound, 0);
}
void MusicOn::sound_off() {
  setMark(Sounds_b, false);
  prefsOf(world()).setInt(keys::Sound, 1);
}

void Setting_managment::reflect(Reflector<Setting_managment>& r) {
  r.field("Music_b", &Setting_managment::Music_b)
      .field("Sounds_b", &Setting_managment::Sounds_b)
      .field("Music_source", &Setting_managment::Music_source)
      .field("mainscene", &Setting_managment::mainscene)
      .op("music_handle", &Setting_managment::music_handle)
      .op("music_on", &Setting_managment::music_on)
      .op("music_off", &Setting_managment::music_off)
      .op("Sound_handle", &Setting_managment::Sound_handle)
      .op("sound_on", &Setting_managment::sound_on)
      .op("sound_off", &Setting_managment::sound_off);
}

void Setting_managment::start() {
  if (!mainscene) {
    if (auto* own = gameObject().getComponent<AudioSource>()) Music_source = own->ref<AudioSource>();
  } else if (MusicOn* menu = MusicOn::Instance()) {
    if (auto* s = menu->gameObject().getComponent<AudioSource>()) Music_source = s->ref<AudioSource>();
  }
  PrefStore& prefs = prefsOf(world());
  if (prefs.getInt(keys::Music) != 0) music_off(); else music_on();
  if (prefs.getInt(keys::Sound) != 0) sound_off(); else sound_on();
}

void Setting_managment::music_handle() {
  AudioSource* s = Music_source.get();
  if (s && s->enabled()) music_off(); else music_on();
}
void Setting_managment::music_on() {
  setSource(Music_source.get(), true);
  setMark(Music_b, true);
  prefsOf(world()).setInt(keys::Music, 0);
}
void Setting_managment::music_off() {
  log::info("music_off_game");
  setSource(Music_source.get(), false);
  setMark(Music_b, false);
  prefsOf(world()).setInt(keys::Music, 1);
}
void Setting_managment::Sound_handle() {
  if (prefsOf(world()).getInt(keys::Sound) != 0) sound_on(); else sound_off();
}
void Setting_managment::sound_on() {
  setMark(Sounds_b, true);
  prefsOf(world()).setInt(keys::Sound, 0);
}
void Setting_managment::sound_off() {
  setMark(Sounds_b, false);
  prefsOf(world()).setInt(keys::Sound, 1);
}

}  // namespace bt
