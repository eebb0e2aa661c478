#pragma once
// A menu panel that lists more cards than fit: the panel's cards show one page
// of the list, and its two arrows turn the pages ("2 / 4" between them). The
// awards and the journal build on it. A card's parts are its children named
// with these endings: "Icon" (an image), "Title", "Line" and "Progress" (texts),
// "Unknown" (shown instead of the rest while the entry is locked).

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace bt {

class PagedCards : public Component {
 public:
  Ref<GameObject> Panel;  // the dim layer the page lies on
  std::vector<Ref<GameObject>> Cards;
  Ref<Text> PageText;
  Ref<Text> SummaryText;  // "12 of 30 earned"
  Ref<Button> PrevButton;
  Ref<Button> NextButton;

  void Open();
  void Close();
  void NextPage();
  void PrevPage();
  bool shown() const;
  int page() const { return page_; }
  int pages() const;

 protected:
  template <class T>
  static void reflectPaging(Reflector<T>& r) {
    r.field("Panel", static_cast<Ref<GameObject> T::*>(&PagedCards::Panel))
        .field("Cards", static_cast<std::vector<Ref<GameObject>> T::*>(&PagedCards::Cards))
        .field("PageText", static_cast<Ref<Text> T::*>(&PagedCards::PageText))
        .field("SummaryText", static_cast<Ref<Text> T::*>(&PagedCards::SummaryText))
        .field("PrevButton", static_cast<Ref<Button> T::*>(&PagedCards::PrevButton))
        .field("NextButton", static_cast<Ref<Button> T::*>(&PagedCards::NextButton));
    r.op("Open", static_cast<void (T::*)()>(&PagedCards::Open))
        .op("Close", static_cast<void (T::*)()>(&PagedCards::Close))
        .op("NextPage", static_cast<void (T::*)()>(&PagedCards::NextPage))
        .op("PrevPage", static_cast<void (T::*)()>(&PagedCards::PrevPage));
  }
  virtual int count() const = 0;
  virtual std::string summary() = 0;
  // Fills `card` with entry `index` of the list.
  virtual void fill(GameObject& card, int index) = 0;
  // A card's part by the ending of its name, or null.
  static GameObject* part(GameObject& card, std::string_view ending);
  static void setText(GameObject& card, std::string_view ending, const std::string& text);

 protected:
  // It lies in its own panel: shown, however it was opened, it shows the first page.
  void onEnable() override;

 private:
  void show();
  int page_ = 0;
};

}  // namespace bt
