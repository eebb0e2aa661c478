#pragma once
// The card that asks for family names: one field per member (at most two),
// a random-name button beside each, a letter grid for fingers and the mouse,
// and OK. The keyboard types into the chosen field (Backspace deletes, Tab
// goes to the next field); Return presses OK, as on every panel. Names start
// as stored (or their defaults) and are stored, cleaned, when OK is pressed.
//
// Sits on the card's root object (the panel that is switched on and off).
// Mark that panel `takesText` so that Space types instead of pressing.

#include <functional>
#include <string>
#include <vector>

#include "level/Family.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace bt {

class NamingCard : public Component {
 public:
  static constexpr int kColumns = 2;
  Ref<Text> Title;
  std::vector<Ref<RectTransform>> Columns;  // one member each: label, field, random button
  std::vector<Ref<Text>> Labels;
  std::vector<Ref<Text>> Fields;
  std::vector<Ref<Image>> FieldBacks;  // the chosen field is lit
  float ColumnSpacing = 480.0f;        // centre to centre, canvas units, when both are shown

  // Shows the card for these members (one or two); `done` runs after OK has stored the names.
  void open(std::vector<family::Member> members, std::function<void()> done = {});
  [[nodiscard]] bool isOpen() const;
  [[nodiscard]] const std::vector<family::Member>& members() const { return members_; }
  // The names as typed so far, one per member.
  [[nodiscard]] const std::vector<std::string>& names() const { return names_; }
  [[nodiscard]] int selected() const { return selected_; }

  // Buttons: choose a field, a random name for one, a letter from the grid
  // (its code point; capital at a name's start and after a space, small
  // elsewhere), delete the last letter, keep the names.
  void Select(int column);
  void Random(int column);
  void Letter(int codepoint);
  void Backspace();
  void Done();
  // Closes the card keeping the names as they were.
  void cancel();

  // Adds typed UTF-8 to the chosen field, up to the name's length.
  void type(std::string_view utf8);

  [[nodiscard]] static const char* titleFor(const std::vector<family::Member>& members);
  [[nodiscard]] static const char* labelFor(family::Member m);

  static void reflect(Reflector<NamingCard>& r);

 protected:
  void update() override;

 private:
  void show();

  std::vector<family::Member> members_;
  std::vector<std::string> names_;
  int selected_ = 0;
  unsigned picks_ = 0;
  std::function<void()> done_;
};

}  // namespace bt
