/*
 * Edits a working copy of up to two family names and writes it to the store only when Done runs.
 * open loads the copy and lays out the columns; buttons and keyboard then change it through the
 * same methods, which redraw through show. Members, names, labels and fields are matched by index.
 * An empty member list marks the card as closed.
 */
#include "level/NamingCard.h"

#include <cstdint>

#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"

namespace bt {

namespace {
// The field being typed into stands out white; the other sinks into the card.
constexpr Color kFieldLit{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kFieldDim{0.84f, 0.8f, 0.72f, 1.0f};

// The lead byte tells the length and each further byte carries six bits: 0xE9 becomes 0xC3 0xA9.
std::string utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xc0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += char(0xe0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  } else {
    out += char(0xf0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3f));
    out += char(0x80 | ((cp >> 6) & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  }
  return out;
}
}  // namespace

void NamingCard::reflect(Reflector<NamingCard>& r) {
  r.field("Title", &NamingCard::Title)
      .field("Columns", &NamingCard::Columns)
      .field("Labels", &NamingCard::Labels)
      .field("Fields", &NamingCard::Fields)
      .field("FieldBacks", &NamingCard::FieldBacks)
      .field("ColumnSpacing", &NamingCard::ColumnSpacing)
      .op("Select", &NamingCard::Select)
      .op("Random", &NamingCard::Random)
      .op("Letter", &NamingCard::Letter)
      .op("Backspace", &NamingCard::Backspace)
      .op("Done", &NamingCard::Done);
}

// The empty list is ruled out before front() is called, which needs an element.
const char* NamingCard::titleFor(const std::vector<family::Member>& members) {
  if (members.size() > 1) return "Name your kids";
  if (members.empty()) return "";
  switch (members.front()) {
    case family::Member::Mate: return "Name your mate";
    case family::Member::Player: return "Your name";
    case family::Member::Kid0:
    case family::Member::Kid1: return "Name your kid";
  }
  return "";
}

const char* NamingCard::labelFor(family::Member m) {
  switch (m) {
    case family::Member::Player: return "You";
    case family::Member::Mate: return "Your mate";
    case family::Member::Kid0: return "First kid";
    case family::Member::Kid1: return "Second kid";
  }
  return "";
}

// A longer list is cut to its first two members. Names are loaded in member order because Done
// stores them back by index, and columns without a member are switched off.
void NamingCard::open(std::vector<family::Member> members, std::function<void()> done) {
  if (members.size() > std::size_t(kColumns)) members.resize(kColumns);
  members_ = std::move(members);
  done_ = std::move(done);
  names_.clear();
  PrefStore& prefs = prefsOf(world());
  for (family::Member m : members_) names_.push_back(family::name(prefs, m));
  selected_ = 0;
  // Different names from one opening to the next, the same in a replayed run.
  picks_ = unsigned(world().time().frameCount);
  if (Text* t = Title.get()) t->text = titleFor(members_);
  for (int i = 0; i < int(Columns.size()); ++i) {
    RectTransform* column = Columns[std::size_t(i)].get();
    if (!column) continue;
    const bool used = i < int(members_.size());
    column->gameObject().setActive(used);
    // One member stands in the middle, two side by side.
    const float x = members_.size() < 2 ? 0.0f : (float(i) - 0.5f) * ColumnSpacing;
    // With a spacing of 480, two columns land at -240 and 240.
    column->anchoredPosition.x = x;
    if (used && std::size_t(i) < Labels.size()) {
      if (Text* label = Labels[std::size_t(i)].get()) label->text = labelFor(members_[std::size_t(i)]);
    }
  }
  gameObject().setActive(true);
  show();
}

bool NamingCard::isOpen() const { return gameObject().activeInHierarchy() && !members_.empty(); }

// The underscore goes into the shown text alone, not into names_, so it is never stored.
void NamingCard::show() {
  for (int i = 0; i < int(Fields.size()); ++i) {
    Text* field = Fields[std::size_t(i)].get();
    if (!field || i >= int(names_.size())) continue;
    // The chosen field shows where the next letter goes.
    field->text = names_[std::size_t(i)] + (i == selected_ ? "_" : "");
    if (std::size_t(i) < FieldBacks.size()) {
      if (Image* back = FieldBacks[std::size_t(i)].get()) back->color = i == selected_ ? kFieldLit : kFieldDim;
    }
  }
}

void NamingCard::Select(int column) {
  if (column < 0 || column >= int(names_.size())) return;
  selected_ = column;
  show();
}

void NamingCard::Random(int column) {
  if (column < 0 || column >= int(names_.size())) return;
  // A linear congruential step, where the unsigned product may wrap. Its low bits repeat in short
  // cycles, so the pick uses the number shifted down by eight.
  picks_ = picks_ * 1103515245u + 12345u;
  std::string name = family::randomName(picks_ >> 8, names_[std::size_t(column)]);
  // Two kids are not given one name.
  for (int other = 0; other < int(names_.size()); ++other) {
    if (other != column && names_[std::size_t(other)] == name) name = family::randomName((picks_ >> 8) + 1, name);
  }
  names_[std::size_t(column)] = std::move(name);
  selected_ = column;
  show();
}

void NamingCard::type(std::string_view utf8) {
  if (names_.empty() || utf8.empty()) return;
  std::string& name = names_[std::size_t(selected_)];
  std::string longer = name;
  longer.append(utf8);
  // Typing never cuts: what does not fit is not taken.
  std::string kept = family::cleanName(longer);
  // A single space is appended directly instead of taking cleanName's result, so that a second
  // word can be started; an empty or full name is left to cleanName.
  if (utf8 == " " && family::codePoints(name) < family::kMaxNameLength && !name.empty()) kept = name + " ";
  name = std::move(kept);
  show();
}

// Only A to Z change case: after "Bu" an N (78) becomes n (110), while in an empty name b becomes
// B. Keyboard text goes straight to type, without this step.
void NamingCard::Letter(int codepoint) {
  if (codepoint <= 0 || codepoint > 0x10ffff || names_.empty()) return;
  char32_t cp = char32_t(codepoint);
  const std::string& name = names_[std::size_t(selected_)];
  const bool startsWord = name.empty() || name.back() == ' ';
  if (cp >= 'A' && cp <= 'Z' && !startsWord) cp = cp - 'A' + 'a';
  if (cp >= 'a' && cp <= 'z' && startsWord) cp = cp - 'a' + 'A';
  type(utf8Of(cp));
}

// UTF-8 continuation bytes have the form 10xxxxxx: for 0xC3 0xA9 the loop drops 0xA9, goes on,
// drops 0xC3 and stops.
void NamingCard::Backspace() {
  if (names_.empty()) return;
  std::string& name = names_[std::size_t(selected_)];
  // Back over one whole code point.
  while (!name.empty()) {
    const auto last = std::uint8_t(name.back());
    name.pop_back();
    if ((last & 0xc0) != 0x80) break;
  }
  show();
}

void NamingCard::Done() {
  if (members_.empty()) return;
  PrefStore& prefs = prefsOf(world());
  for (std::size_t i = 0; i < members_.size(); ++i) family::setName(prefs, members_[i], names_[i]);
  // Emptying the list makes a second press return early, so the names are stored once per opening.
  members_.clear();
  gameObject().setActive(false);
  // The callback runs last and from a local, so it may call open again without that card being
  // closed or its new callback overwritten.
  if (auto done = std::move(done_)) done();
}

void NamingCard::cancel() {
  members_.clear();
  done_ = nullptr;
  gameObject().setActive(false);
}

void NamingCard::update() {
  if (!isOpen()) return;
  const InputKit* kit = world().service<InputKit>();
  if (!kit) return;
  // Text typed in a frame is added before that frame's Backspace deletes.
  if (!kit->typedText().empty()) type(kit->typedText());
  if (kit->GetKeyDown(Key::Backspace)) Backspace();
  // Tab wraps from 1 back to 0 with two names. An open card has at least one name, so the divisor
  // is not zero.
  if (kit->GetKeyDown(Key::Tab)) Select((selected_ + 1) % int(names_.size()));
}

}  // namespace bt
