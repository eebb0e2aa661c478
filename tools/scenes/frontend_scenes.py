#!/usr/bin/env python3
"""Writes the front-end scenes: assets/scenes/MainMenu.json, Shop.json and LevelSelector.json.

MainMenu: the jungle behind a slowly circling camera, the menu buttons, the exit
dialog, the settings canvas, the daily reward panels and the loading screen that
leads on to the level selection. Shop: the five skins on stands in the clearing,
browsed with next and previous, bought with coins or rewarded coins.
LevelSelector: the mode panel and the fifteen level buttons.
Every scene carries its own ad-wait panel (copied from splash.json, the newest
replaces the surviving one).
"""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import jungle_world as jw  # noqa: E402
from ui import naming_card  # noqa: E402
from ui import (BARK, TITLE_INK, CREAM, DIM, GAP, INK, LEAF, LOOK_TEXTS, OUTLINE, TOUCH, WHITE, binding, button,  # noqa: E402
                fill_rect, icon_button, image, logo, obj, panel, panel_marker, rect, settings_panel, text)

HERE = os.path.dirname(__file__)
SCENES = os.path.join(HERE, "..", "..", "assets", "scenes")
GOLD = [0.95, 0.78, 0.3, 1]
AMBER = [0.8, 0.55, 0.12, 1]  # a gold deep enough for cream words on it
SKY = [0.2, 0.45, 0.6, 1]
RED = [0.72, 0.3, 0.22, 1]
GREY = [0.36, 0.36, 0.33, 1]  # dark enough for cream text at 4.5:1
SKINS = 5
PRICES = [0, 2000, 4000, 6000, 8000]
SKIN_KEYS = ["duck1", "duck2", "duck3", "duck4", "duck5"]
SKIN_NAMES = ["Sandy", "Snow", "Dusk", "Ember", "Moss"]
DISPLAY_CLIPS = ["idle", "eat", "drink", "walk", "run"]
LEVEL_ICONS = ["level_01_food", "level_02_water", "level_03_fight", "level_04_mate", "level_05_home",
               "level_06_kids", "level_07_hunt", "level_08_explore", "level_09_night", "level_10_storm",
               "level_11_berries", "level_12_cave", "level_13_day", "level_14_forest", "level_15_crown"]


def comp(type_, fields=None, id=None, enabled=True):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    if id:
        c["id"] = id
    if not enabled:
        c["enabled"] = False
    return c


def label(name, s, size=28, color=INK, anchor=(0.5, 0.5), pos=(0, 0), box=(400, 50), bold=False, id=None,
          align=1, outline=None):
    return obj(name, [rect(anchor, pos=pos, size=box), text(s, size, color, align=align, bold=bold,
                                                            outline=outline)], id=id)


def ad_wait_panel():
    with open(os.path.join(SCENES, "splash.json")) as f:
        splash = json.load(f)
    for o in splash["objects"]:
        if o.get("name") == "AdLoad":
            return copy.deepcopy(o)
    raise SystemExit("splash.json has no AdLoad object")


def rabbit(name, id, position, rotation, extra=(), active=True):
    return obj(name, [comp("Model", {"model": "rabbit"}), comp("Animation", {"clip": "idle"}),
                      comp("MeshRenderer", {"model": "rabbit", "material": "duck"})] + list(extra),
               id=id, position=position, rotation=rotation, scale=[2, 2, 2], active=active)


def backdrop():
    """The jungle clearing without its colliders' gameplay roles (only looked at here)."""
    return jw.world_objects()


def dialog(name, id, title, body, buttons, width=640, height=360, default=None):
    return panel(name, id, title, buttons, width=width, height=height, body=body, default=default, body_height=110)


def home_button():
    """Home of the full screens (shop, level selection, mode select): the same button in the top left corner."""
    return icon_button("BackButton", "icon_home", [binding("backLink", "SceneButton", "Open")], (0, 0), (70, 70), 96,
                       extra=[comp("SceneButton", {"sceneName": "MainMenu"}, id="backLink")])


# ---------------------------------------------------------------- main menu

MENU = "menu"


def menu_op(op, arg=None):
    return binding(MENU, "MainMenu", op, arg)


def day_button(i):
    coins = 500 * (i + 1)
    x = (i - 3) * (136 + GAP)
    # The due card says what pressing it does: its "Collect" mark is shown by the reward.
    collect = obj(f"Day{i + 1}Collect", [rect((0.5, 1), pos=(0, -26), size=(128, 44)),
                                         image(LEAF, "button_rounded", sliced=True, raycast=False)],
                  [obj(f"Day{i + 1}CollectLabel", [fill_rect(), text("Collect", 28, CREAM, bold=True)])],
                  id=f"day{i}Collect", active=False)
    return obj(f"Day{i + 1}", [rect(pos=(x, 0), size=(136, 170)), image(CREAM, "panel", sliced=True),
                               comp("Button", {"interactable": False}, id=f"day{i}")],
               [label(f"Day{i + 1}Title", f"Day {i + 1}", 28, TITLE_INK, (0.5, 0), (0, 22), (130, 36), bold=True),
                obj(f"Day{i + 1}Coin", [rect(pos=(0, -24), size=(44, 44)), image(WHITE, "coin", raycast=False)]),
                label(f"Day{i + 1}Amount", str(coins), 28, INK, (0.5, 0), (0, 100), (130, 34), bold=True),
                collect])


FAMILY_CELL = (284, 384)


def family_cell(i, who):
    """One member on the family page, in a row of four: the portrait, the name (a button: tap to rename), the
    stage and deeds."""
    x = (i - 1.5) * (FAMILY_CELL[0] + GAP)
    y = 84
    w = FAMILY_CELL[0] - 24
    portrait = obj(f"Portrait{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 12), size=(120, 120)),
                                    image(WHITE, "portrait_" + who, raycast=False)], id=f"familyPortrait{i}")
    name = obj(f"FamilyName{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 140), size=(w, TOUCH + 8)),
                                  image(LEAF, "button_rounded", sliced=True),
                                  comp("Button", {"onClick": [binding("familyPage", "FamilyPage", "Rename", i)]})],
               [obj(f"FamilyNameText{i}", [fill_rect(), text("", 32, CREAM, bold=True)], id=f"familyName{i}")])
    stage = obj(f"FamilyStage{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 234), size=(w, 36)),
                                    text("", 28, TITLE_INK, bold=True)], id=f"familyStage{i}")
    deeds = obj(f"FamilyDeeds{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 272), size=(w, 106)),
                                    text("", 28, INK, valign=0)], id=f"familyDeeds{i}")
    return obj(f"FamilyCell{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(x, y), size=FAMILY_CELL),
                                  image([1, 1, 1, 0.35], "panel", sliced=True, raycast=False)],
               [portrait, name, stage, deeds], id=f"familyCell{i}")


def family_page():
    """The family page: the player, the mate and the kids, two by two, and Back. FamilyPage fills it."""
    width, height = 4 * FAMILY_CELL[0] + 5 * GAP + 24, 84 + FAMILY_CELL[1] + GAP + TOUCH + 8 + 20
    cells = [family_cell(i, who) for i, who in enumerate(["player", "mate", "kid_born", "kid_born"])]
    back = button("FamilyBack", "Back", [binding("familyPage", "FamilyPage", "Close")], (0.5, 1), (0, -(TOUCH / 2 + 16)),
                  size=(220, TOUCH + 8), id="familyBack")
    hint = obj("FamilyHint", [rect((0, 1), pivot=(0, 0.5), pos=(40, -(TOUCH / 2 + 16)), size=(300, 60)),
                              text("Tap a name to change it.", 28, INK, align=0)])
    p = panel("FamilyPage", "familyPageRoot", "Your family", cells + [hint, back], width=width, height=height,
              default=["familyBack"])
    p["components"].append(comp("FamilyPage", {
        "Cells": [f"familyCell{i}" for i in range(4)], "Names": [f"familyName{i}" for i in range(4)],
        "Stages": [f"familyStage{i}" for i in range(4)], "Deeds": [f"familyDeeds{i}" for i in range(4)],
        "Portraits": [f"familyPortrait{i}" for i in range(4)], "Naming": "menuNaming"}, id="familyPage"))
    return p


def main_menu():
    objs = backdrop()
    objs.append(rabbit("MenuRabbit", "menuRabbit", [0, 0, 0], [0, 20, 0]))
    objs.append(obj("Main Camera", [comp("Camera", {"fieldOfView": 50, "farClipPlane": 200}),
                                    comp("RotateCamera", {"target": "menuRabbit"}),
                                    comp("AudioSource", {"clip": "ambience_jungle", "loop": False,
                                                         "playOnAwake": True}, enabled=False)],
                    tag="MainCamera", position=[0, 1.6, 4.2], rotation=[12, 180, 0]))
    objs.append(obj("BackgroundMusic", [comp("MusicOn", {"Music_b": "musicButton", "Sounds_b": "soundButton",
                                                         **LOOK_TEXTS}),
                                        comp("AudioSource", {"clip": "music_jungle", "loop": True})], id="bgm"))

    # Play across the top, the rest two by two under it: the column stays short enough on a phone held
    # sideways for the whole menu to fit under the banner at full size.
    half = (380 - GAP) / 2
    tall = TOUCH + 4  # the menu shrinks a little to clear the banner
    row1, row2 = 96 + GAP + tall / 2, 96 + 2 * GAP + tall * 1.5
    # The third row holds three (Family on the left), each a third of the column.
    third = (380 - 2 * GAP) / 3
    row3 = 96 + 3 * GAP + tall * 2.5
    menu_buttons = [
        button("PlayButton", "Play", [menu_op("PlayLevel")], (0, 0), (190, 48), (380, 96), LEAF, id="playButton",
               font=40),
        button("ShopButton", "Rabbits", [menu_op("f_SkinPanel")], (0, 0), (half / 2, row1), (half, tall), SKY),
        button("RateButton", "Rate us", [menu_op("RateUS")], (0, 0), (380 - half / 2, row1), (half, tall), AMBER),
        button("MoreButton", "More games", [menu_op("More")], (0, 0), (half / 2, row2), (half, tall), BARK),
        button("ExitButton", "Exit", [menu_op("ShowExitCanvas")], (0, 0), (380 - half / 2, row2), (half, tall), RED),
        button("FamilyButton", "Family", [binding("familyPage", "FamilyPage", "Open")], (0, 0), (third / 2, row3),
               (third, tall), LEAF, font=26),
    ] + collection_buttons(row3, tall)
    main_panel = obj("MainPanel", [rect((0, 0), pivot=(0, 0), pos=(36, 192), size=(380, 96 + 3 * (GAP + tall))),
                                   image([0, 0, 0, 0], raycast=False)], menu_buttons, id="mainPanel")
    # The logo wide enough for its name to read at 28; the tagline lies on the 3D scene, so it is outlined.
    title = obj("Title", [rect((0, 0), pivot=(0, 0), pos=(36, 16), size=(780, 160))],
                [logo("Logo", (0, 0.5), pivot=(0, 0.5), width=320),
                 label("Tagline", "A rabbit family in the jungle", 30, CREAM, (0, 0.5), (344 + 220, 0), (440, 48),
                       bold=True, align=0, outline=OUTLINE)])
    corner = [
        icon_button("SettingsButton", "icon_settings", [menu_op("ShowSettingCanvas")], (1, 1), (-70, -70), 96),
        button("PrivacyButton", "Privacy", [], (1, 1), (-70 - 48 - GAP - 110, -70), (220, tall), GREY,
               id="consentButton"),
    ]
    main_canvas = obj("MainCanvas", [comp("Canvas", id="mainCanvasC"), comp("CanvasGroup"),
                                     panel_marker(["playButton"])],
                      [title, main_panel] + corner, id="mainCanvas", active=False)

    exit_dialog = dialog("ExitCanvas", "exitCanvas", "Leave the jungle?", "Your progress is kept for next time.",
                         [button("ExitYes", "Yes", [menu_op("YesExit")], (0.5, 1), (-130, -70), color=RED),
                          button("ExitNo", "No", [menu_op("NOExit")], (0.5, 1), (130, -70), color=LEAF)])

    settings = settings_panel("SettingCanvas", "settingCanvas", "bgm", "MusicOn", "SettingsOk", "settingsOk",
                              [menu_op("setting_confirm")],
                              extra=("ResetButton", "Reset progress", [menu_op("Reset")], RED))

    not_available = dialog("NotAvailablePopup", "notAvailable", "Not available", "Please try again later.",
                           [button("NotAvailableOk", "OK", [menu_op("Notavailablepopup")], (0.5, 1), (0, -70))])

    black = obj("BlackPanel", [fill_rect(), image(DIM)], id="blackPanel", active=False)
    rewards = obj("RewardsPanel", [rect(size=(1140, 420)), image(CREAM, "panel", sliced=True)],
                  [label("RewardsTitle", "Daily reward", 44, BARK, (0.5, 0), (0, 46), (700, 60), bold=True),
                   label("RewardsHint", "Come back every day for bigger rewards", 28, INK, (0.5, 0), (0, 96),
                         (800, 40))]
                  + [day_button(i) for i in range(7)]
                  + [button("RewardsLater", "Later", [binding("rewardSwitch", "PanelSwitch", "Hide", 0),
                                                      binding("rewardSwitch", "PanelSwitch", "Hide", 1)],
                            (0.5, 1), (0, -60), (220, TOUCH + 4), GREY)],
                  id="rewardsPanel", active=False)
    rewards["components"].append(panel_marker())
    collected = obj("RewardCollectedPanel", [rect(size=(620, 340)), image(CREAM, "panel", sliced=True)],
                    [label("CollectedTitle", "Daily reward", 44, BARK, (0.5, 0), (0, 50), (540, 60), bold=True),
                     obj("CollectedAmount", [rect(pos=(0, -10), size=(540, 60))],
                         [obj("CollectedText", [fill_rect(), text("You Got 500 Coins", 36, INK, bold=True)])]),
                     button("CollectedOk", "OK", [binding("reward", "DailyReward", "okayButton"),
                                                  binding("reward", "DailyReward", "ButtonClickSound")],
                            (0.5, 1), (0, -60))],
                    id="collectedPanel", active=False)
    collected["components"].append(panel_marker())
    reward_canvas = obj("RewardCanvas", [comp("Canvas", {"sortingOrder": 10})], [black, rewards, collected])
    reward = obj("DailyReward", [comp("DailyReward", {
        "_WaitBeforeActivating": 0.5, "RewardsPanel": "rewardsPanel", "BlackPanel": "blackPanel",
        "dayRewardButton": [f"day{i}" for i in range(7)], "RewardCollectedPanel": "collectedPanel",
        "ButonClick": "click", "collectLabels": [f"day{i}Collect" for i in range(7)]}), comp("AudioSource", {"playOnAwake": False}),
        comp("PanelSwitch", {"Targets": ["rewardsPanel", "blackPanel"]}, id="rewardSwitch")], id="reward")

    loading = obj("LoadingAfterMenu", [comp("Canvas", {"sortingOrder": 50})], [
        obj("Background", [fill_rect(), image([0.11, 0.29, 0.16, 1])]),
        logo("Logo", pos=(0, -110), width=360),
        label("LoadingText", "Choose your way...", 30, CREAM, pos=(0, 40), box=(600, 50)),
        obj("BarFrame", [rect(pos=(0, 110), size=(560, 44)), image(WHITE, "loading_frame", sliced=True,
                                                                       raycast=False)],
            [obj("BarFill", [rect((0, 0), (1, 1), size=(-12, -12)),
                             image(WHITE, "loading_fill", sliced=True, raycast=False, filled=True, fill=0)],
                 id="menuLoadingFill")]),
        obj("Loader", [comp("LoadingScript", {"loadingObj": "loadingAfterMenu", "loadingFiller": "menuLoadingFill",
                                              "sceneToLoad": "LevelSelector"})]),
    ], id="loadingAfterMenu", active=False)

    overlay = obj("DialogCanvas", [comp("Canvas", {"sortingOrder": 5})],
                  [exit_dialog, settings, not_available, awards_panel(), journal_panel(), family_page(),
                   naming_card("MenuNamingBox", "menuNaming")])
    controller = obj("MenuController", [
        comp("MainMenu", {
            "MainCanvas": "mainCanvasC", "ExitCanvas": "exitCanvas", "SettingCanvas": "settingCanvas",
            "playButton": "playButton", "LoadingAfterMenu": "loadingAfterMenu", "ButonClick": "click",
            "MainPanel": "mainPanel", "NotAvailablePopup": "notAvailable", "reward_panle": "rewardsPanel",
            "reward_collectpanle": "collectedPanel", "Backgroundmusic": "bgm", "music_b": "musicButton",
            "sound_b": "soundButton", "ManageConsent_btn": "consentButton"}, id=MENU),
        comp("MenuManager", {"MainCanvas": "mainCanvas"}),
        comp("AudioSource", {"playOnAwake": False})])
    # Day buttons and the rating also click (the day buttons pay through the listener the reward adds).
    for d in rewards["children"]:
        for c in d["components"]:
            if c["type"] == "Button" and c.get("id", "").startswith("day"):
                c["fields"]["onClick"] = [binding("reward", "DailyReward", "ButtonClickSound")]
    objs += [main_canvas, overlay, reward_canvas, reward, loading, controller, ad_wait_panel(),
             award_toast((0.5, 0), (220, 200))]
    return {"objects": objs}


# ---------------------------------------------------------------- awards and journal

AWARDS = "awardsPage"
JOURNAL = "journalPage"
PAGE_WIDTH, PAGE_HEIGHT = 1180, 640  # whole on a phone held sideways, like the settings
PAGE_TOP = 124  # under the title and the summary line


def collection_buttons(y, tall):
    """The menu column's third row: the family's button on the left (its own), then Awards and Journal."""
    third = (380 - 2 * GAP) / 3
    return [button("AwardsButton", "Awards", [binding(AWARDS, "AwardsPage", "Open")], (0, 0),
                   (third * 1.5 + GAP, y), (third, tall), AMBER, id="awardsButton", font=26),
            button("JournalButton", "Journal", [binding(JOURNAL, "JournalPage", "Open")], (0, 0),
                   (third * 2.5 + 2 * GAP, y), (third, tall), SKY, id="journalButton", font=26)]


def page_panel(name, id, title, target, component, cards, fields):
    """A paged list over the menu: the title and a summary line, the cards, and along the bottom the page arrows
    round "1 / 3" and Close."""
    def op(what):
        return [binding(target, component, what)]
    prefix = name[:-5]
    # A tall panel is fitted smaller beside the banner: its buttons are a little larger to stay a thumb's size.
    big, y = TOUCH + 8, -56
    children = [label(prefix + "Summary", "", 26, INK, (0.5, 0), (0, 88), (700, 32), id=prefix.lower() + "Summary")]
    children += cards
    children += [
        button(prefix + "Prev", "<", op("PrevPage"), (0.5, 1), (-150, y), (big, big), BARK,
               id=prefix.lower() + "Prev", font=40),
        label(prefix + "PageNumber", "1 / 1", 28, INK, (0.5, 1), (0, y), (140, 44), bold=True,
              id=prefix.lower() + "PageText"),
        button(prefix + "Next", ">", op("NextPage"), (0.5, 1), (150, y), (big, big), BARK,
               id=prefix.lower() + "Next", font=40),
        button(prefix + "Close", "Close", op("Close"), (1, 1), (-150, y), (220, big), LEAF,
               id=prefix.lower() + "Close"),
    ]
    p = panel(name, id, title, children, width=PAGE_WIDTH, height=PAGE_HEIGHT, default=[prefix.lower() + "Close"])
    component_fields = {"Panel": id, "Cards": [c["id"] for c in cards], "PageText": prefix.lower() + "PageText",
                        "SummaryText": prefix.lower() + "Summary", "PrevButton": prefix.lower() + "Prev",
                        "NextButton": prefix.lower() + "Next", **fields}
    return p, obj(name + "Page", [comp(component, component_fields, id=target)])


AWARD_CARD = (560, 92)
CARD = [0.93, 0.86, 0.72, 1]  # a card a shade darker than the panel it lies on


def awards_panel():
    w, h = AWARD_CARD
    cards = []
    for i in range(8):
        col, row = i % 2, i // 2
        x = (col - 0.5) * (w + GAP)
        y = PAGE_TOP + row * (h + 8)
        cards.append(obj(f"AwardCard{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(x, y), size=(w, h)),
                                           image(CARD, "panel", sliced=True, raycast=False)], [
            obj(f"AwardCard{i}Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(64, 64)),
                                      image(WHITE, "trophy", raycast=False)]),
            obj(f"AwardCard{i}Title", [rect((0, 0), pivot=(0, 0), pos=(92, 8), size=(w - 92 - 166, 40)),
                                       text("", 28, INK, align=0, bold=True)]),
            obj(f"AwardCard{i}Progress", [rect((1, 0), pivot=(1, 0), pos=(-16, 8), size=(150, 40)),
                                          text("", 28, INK, align=2, bold=True)]),
            obj(f"AwardCard{i}Line", [rect((0, 0), pivot=(0, 0), pos=(92, 48), size=(w - 92 - 16, 36)),
                                      text("", 24, INK, align=0)]),
        ], id=f"awardCard{i}"))
    p, page = page_panel("AwardsPanel", "awardsPanel", "Awards", AWARDS, "AwardsPage", cards,
                         {"EarnedIcon": "trophy", "LockedIcon": "trophy_locked"})
    p["children"].append(page)
    return p


JOURNAL_CARD = (360, 200)


def journal_panel():
    w, h = JOURNAL_CARD
    pic = 80
    cards = []
    for i in range(6):
        col, row = i % 3, i // 3
        x = (col - 1) * (w + GAP)
        y = PAGE_TOP + row * (h + 12)
        cards.append(obj(f"JournalCard{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(x, y), size=(w, h)),
                                             image(CARD, "panel", sliced=True, raycast=False)], [
            obj(f"JournalCard{i}Icon", [rect((0, 0), pivot=(0, 0), pos=(12, 12), size=(pic, pic)),
                                        image(WHITE, "journal/rabbit", raycast=False)]),
            obj(f"JournalCard{i}Unknown", [rect((0, 0), pivot=(0, 0), pos=(12, 12), size=(pic, pic)),
                                           image([0.45, 0.4, 0.33, 1], "button_rounded", sliced=True, raycast=False)],
                [obj(f"JournalCard{i}UnknownMark", [fill_rect(), text("?", 64, CREAM, bold=True)])], active=False),
            obj(f"JournalCard{i}Title", [rect((0, 0), pivot=(0, 0), pos=(pic + 24, 12), size=(w - pic - 36, pic - 30)),
                                         text("", 28, INK, align=0, bold=True)]),
            # A region's finds in free roam, or how many of a kind were found: empty on the other cards.
            obj(f"JournalCard{i}Progress", [rect((0, 0), pivot=(0, 0), pos=(pic + 24, pic - 16),
                                                 size=(w - pic - 36, 28)),
                                            text("", 24, INK, align=0, bold=True)]),
            obj(f"JournalCard{i}Line", [rect((0, 0), pivot=(0, 0), pos=(12, pic + 18), size=(w - 24, h - pic - 24)),
                                        text("", 24, INK, align=0, valign=0)]),
        ], id=f"journalCard{i}"))
    p, page = page_panel("JournalPanel", "journalPanel", "Journal", JOURNAL, "JournalPage", cards, {})
    p["children"].append(page)
    return p


def award_toast(anchor, pos, width=560):
    """A new achievement's line at the top of the screen for a few seconds: outlined words on a dark strip, over
    nothing that is pressed."""
    strip = obj("AwardToastStrip", [rect(anchor, pivot=(0.5, 0), pos=pos, size=(width, 56)),
                                    image([0, 0, 0, 0.45], "button_rounded", sliced=True, raycast=False)], [
        obj("AwardToastIcon", [rect((0, 0.5), pivot=(0, 0.5), pos=(10, 0), size=(44, 44)),
                               image(WHITE, "trophy", raycast=False)]),
        obj("AwardToastText", [rect((0, 0), (1, 1), pivot=(0, 0.5), pos=(62, 0), size=(-72, 0)),
                               text("", 28, GOLD, bold=True, outline=OUTLINE)], id="awardToastText")],
                id="awardToastStrip", active=False)
    # Under the menu's dialogs (5) and the daily reward (10): a panel that comes up dims it with the rest.
    return obj("AwardToast", [comp("Canvas", {"sortingOrder": 4}),
                              comp("AwardToast", {"Root": "awardToastStrip", "Title": "awardToastText"})], [strip])


# ---------------------------------------------------------------- shop

SHOP = "shop"
PLATE_X = 150  # the state or price plate left of the middle, the button right of it


def shop_op(op, arg=None):
    return binding(SHOP, "InAppPurchase", op, arg)


def stand_x(i):
    return (i - 2) * 3.0


def shop():
    objs = backdrop()
    stands = []
    for i in range(SKINS):
        stands.append(obj(f"Stand{i}", [], [
            obj(f"Stand{i}CamPoint", position=[0, 1.0, 3.8]),
            obj(f"Stand{i}Mushrooms", [comp("Model", {"model": "mushroom"})], position=[0.75, 0, -0.3],
                scale=[1.2, 1.2, 1.2]),
        ], id=f"stand{i}", position=[stand_x(i), 0, 0]))
    objs += stands
    objs.append(rabbit("ShopRabbit", "shopRabbit", [stand_x(0), 0, 0], [0, 180, 0],
                       extra=[comp("RotateCamera", {"target": "shopRabbit"})], active=False))
    objs.append(obj("Main Camera", [comp("Camera", {"fieldOfView": 45, "farClipPlane": 200}, id="shopCam")],
                    tag="MainCamera", position=[stand_x(0), 1.0, 3.8], rotation=[5, 180, 0]))

    top = [
        home_button(),
        obj("Coins", [rect((0, 0), pivot=(0, 0.5), pos=(140, 70), size=(250, 76)),
                      image([0, 0, 0, 0.45], "button_rounded", sliced=True, raycast=False)],
            [obj("CoinIcon", [rect((0, 0.5), pos=(40, 0), size=(56, 56)), image(WHITE, "coin", raycast=False)]),
             obj("CoinsText", [rect((0, 0.5), pivot=(0, 0.5), pos=(78, 0), size=(160, 60)),
                               text("0", 34, CREAM, align=0, bold=True, outline=OUTLINE)], id="coinsText")]),
        button("FreeCoins", "+ Free coins", [binding("video", "WatchVideo", "getcoins"), shop_op("ButtonClickSound")],
               (0, 0), (550, 70), (260, TOUCH + 4), AMBER),
        label("ShopTitle", "Choose your rabbit", 40, CREAM, (0.5, 0), (0, 160), (700, 60), bold=True,
              outline=OUTLINE),
    ]
    arrows = [
        obj("PrevButton", [rect((0, 0.5), pos=(110, 0), size=(110, 110)), image([0.2, 0.3, 0.2, 0.8], "button_round"),
                           comp("Button", {"onClick": [shop_op("BackButton")]})],
            [label("PrevArrow", "<", 64, CREAM, box=(100, 100), bold=True, outline=OUTLINE)], id="prevBtn", active=False),
        obj("NextButton", [rect((1, 0.5), pos=(-110, 0), size=(110, 110)), image([0.2, 0.3, 0.2, 0.8], "button_round"),
                           comp("Button", {"onClick": [shop_op("NextButton")]})],
            [label("NextArrow", ">", 64, CREAM, box=(100, 100), bold=True, outline=OUTLINE)], id="nextBtn"),
    ]
    # Beside the button, under the rabbit's feet, on a dark plate over the bright grass: what the stand's
    # rabbit is ("Selected", "Owned") or, for one still to buy, its price, once. The row leaves the rabbit the
    # height between it and the title.
    plate = [0.08, 0.06, 0.03, 0.8]
    bottom = [
        obj("PriceImage", [rect((0.5, 1), pos=(-PLATE_X, -80), size=(260, 70)),
                           image(plate, "button_rounded", sliced=True, raycast=False)],
            [obj("PriceCoin", [rect((0, 0.5), pos=(40, 0), size=(50, 50)), image(WHITE, "coin", raycast=False)]),
             obj("PriceText", [rect((0, 0.5), pivot=(0, 0.5), pos=(76, 0), size=(170, 60)),
                               text("0", 34, GOLD, align=0, bold=True, outline=OUTLINE)], id="priceText")],
            id="priceImage", active=False),
        obj("StandPlate", [rect((0.5, 1), pos=(-PLATE_X, -80), size=(260, 70)),
                           image(plate, "button_rounded", sliced=True, raycast=False)],
            [label("StandState", "Selected", 34, GOLD, box=(240, 60), bold=True, id="standState",
                   outline=OUTLINE)], id="standPlate"),
        button("UnlockButton", "Unlock", [shop_op("f_UnlockButton")], (0.5, 1), (PLATE_X, -80), (280, 84), GOLD,
               id="unlockBtn", font=34),
        button("PlayButton", "Play", [shop_op("f_PlayButton")], (0.5, 1), (PLATE_X, -80), (280, 84), LEAF, id="playBtn",
               font=34),
    ]
    for b in bottom[2:]:
        b["components"][2]["id"] = b["id"] + "C"
    main_canvas = obj("MainCanvas", [comp("Canvas", id="shopCanvasC"), panel_marker(["playBtn", "unlockBtn"])],
                      top + arrows + bottom, id="shopCanvas")

    def close(targets):
        return [shop_op("HideTarget", t) for t in targets]

    not_coin = dialog("NotCoinCanvas", "notCoin", "Not enough coins",
                      "Win levels, collect the daily reward or watch a video for more coins.",
                      [button("NotCoinOk", "OK", close([0]), (0.5, 1), (0, -70))])
    offer_bg = obj("OfferBackdrop", [fill_rect(), image(DIM)], id="offerBg", active=False)
    offer = obj("GetCoinsPopup", [rect(size=(640, 380)), image(CREAM, "panel", sliced=True)], [
        label("OfferTitle", "Free coins", 40, BARK, (0.5, 0), (0, 56), (560, 60), bold=True),
        label("OfferBody", "Watch a short video to get 1000 coins.", 28, INK, pos=(0, -20), box=(560, 80)),
        button("OfferWatch", "Watch", close([1, 4]) + [binding("video", "WatchVideo", "watchvideo")], (0.5, 1),
               (-130, -70), color=AMBER),
        button("OfferClose", "No thanks", close([1, 4]), (0.5, 1), (130, -70), color=GREY),
    ], id="getCoinsPopup", active=False)
    offer["components"].append(panel_marker())
    not_avail = dialog("NotAvailPopup", "notAvail", "No video right now", "Please try again in a moment.",
                       [button("NotAvailOk", "OK", close([2]), (0.5, 1), (0, -70))])
    collected = dialog("CollectedPopup", "collected", "Coins collected", "1000 coins were added to your purse.",
                       [button("CollectedOk", "OK", close([3]), (0.5, 1), (0, -70))])
    fade = obj("ImageFade", [fill_rect(), image([0.05, 0.12, 0.07, 1])], id="imageFade")
    popups = obj("PopupCanvas", [comp("Canvas", {"sortingOrder": 5})],
                 [not_coin, offer_bg, offer, not_avail, collected, fade])

    controller = obj("ShopController", [
        comp("InAppPurchase", {
            "MainCamera": "shopCam", "MainCanvas": "shopCanvasC", "MainPlayer": "shopRabbit",
            "Playertextures": [f"skin{i}" for i in range(SKINS)], "PlayerMaterials": ["duck"],
            "ps": [f"stand{i}" for i in range(SKINS)], "next_btn": "nextBtn", "prev_btn": "prevBtn",
            "Price_image": "priceImage", "CameraPoint": [], "ButtonSound": "click", "PlayerKey": SKIN_KEYS,
            "CurrentObject": 0, "TexturePrice": PRICES, "PriceText": "priceText", "TotalCoinsText": "coinsText",
            "UnlockButton": "unlockBtnC", "PlayButton": "playBtnC", "not_coin_canvas": "notCoin",
            "Anim": DISPLAY_CLIPS, "Duck_sound": "cluck", "imagefade": "imageFade",
            "Targets": ["notCoin", "getCoinsPopup", "notAvail", "collected", "offerBg"],
            "StandState": "standState", "StandPlate": "standPlate"}, id=SHOP),
        comp("WatchVideo", {"CoinsText": "coinsText", "NotAvailPopup": "notAvail", "collectedpopup": "collected",
                            "Getcoins_popup": "getCoinsPopup", "bg": "offerBgImg"}, id="video"),
        comp("AudioSource", {"playOnAwake": False})])
    offer_bg["components"][1]["id"] = "offerBgImg"
    objs += [main_canvas, popups, controller, ad_wait_panel(),
             obj("CheckActiveLoading", [comp("CheckActiveLoading")])]
    objs.append(award_toast((0.5, 0), (0, 204)))  # under the title
    return {"objects": objs}


# ---------------------------------------------------------------- level selection

MODE = "mode"
LEVELS = "levels"
LEVEL = 130  # a level button's side


LEVEL_STAR = 26  # the small stars under a level button
LEVEL_STARS = LEVEL_STAR + 4
LEVEL_ROW = LEVEL + LEVEL_STARS + GAP


def level_stars(i):
    """Three small stars under level button i, filled by the level selection for the stars it has earned; they
    take no taps, so the button's own target is all that is pressed."""
    stars = [obj(f"Level{i + 1}Star{k}", [rect(pos=((k - 1) * (LEVEL_STAR + 6), 0), size=(LEVEL_STAR, LEVEL_STAR)),
                                          image(WHITE, "star_empty", raycast=False)]) for k in range(3)]
    return obj(f"Level{i + 1}Stars", [rect((0.5, 1), pivot=(0.5, 0), pos=(0, 4),
                                           size=(3 * LEVEL_STAR + 12, LEVEL_STAR))], stars)


def level_selector():
    # The jungle behind a dark green veil: seen, yet quiet enough under the cards and the title.
    bg = obj("Background", [fill_rect(), image([0.08, 0.22, 0.12, 0.62])])
    back = home_button()

    def mode_card(name, id, title, body, bindings, x, color, extra=(), locked=False):
        """A mode's card: its title and a line about it at the top, its own content (`extra`) below. A locked
        card's dark veil lies under its texts, which stay readable on it."""
        children = []
        if locked:
            children.append(obj(name + "Lock", [rect(size=(440, 340)), image([0, 0, 0, 0.55], "button_rounded",
                                                                              sliced=True, raycast=False)],
                                [obj(name + "LockIcon", [rect(pos=(0, 56), size=(90, 90)),
                                                         image(WHITE, "lock", raycast=False)]),
                                 label(name + "LockText", "Win all 15 levels to open", 28, CREAM, (0.5, 1),
                                       (0, -36), (410, 44), bold=True)], id="freeLock"))
        children += [label(name + "Title", title, 44, CREAM, (0.5, 0), (0, 56), (400, 60), bold=True),
                     label(name + "Body", body, 28, CREAM, (0.5, 0), (0, 138), (400, 84))]
        children += list(extra)
        return obj(name, [rect(pos=(x, 30), size=(440, 340)), image(color, "button_rounded", sliced=True),
                          comp("Button", {"onClick": bindings, "interactable": not locked}, id=id)], children)

    # The story card's lower half: the next level's picture beside how far the story has come.
    story_extra = [
        obj("StoryArt", [rect((0.5, 1), pos=(-120, -84), size=(112, 112)),
                         image(WHITE, LEVEL_ICONS[0], raycast=False)], id="storyArt"),
        obj("StoryProgress", [rect((0.5, 1), pos=(56, -84), size=(230, 52)),
                              text("Level 1 of 15", 32, CREAM, bold=True)], id="storyProgress"),
    ]
    mode_panel = obj("ModePanel", [fill_rect(), panel_marker()], [
        label("ModeTitle", "Choose a mode", 48, CREAM, (0.5, 0), (0, 100), (700, 70), bold=True, outline=OUTLINE),
        mode_card("StoryMode", "storyBtn", "Story", "Grow up, find a mate and raise a family.",
                  [binding(MODE, "modeselection", "fmailymode")], -250, LEAF, story_extra),
        mode_card("FreeMode", "freeBtn", "Free roam", "Roam the jungle as you like.",
                  [binding(MODE, "modeselection", "freemode")], 250, SKY, locked=True),
    ], id="modePanel")

    buttons = []
    for i in range(15):
        col, row = i % 5, i // 5
        buttons.append(obj(f"Level{i + 1}", [rect((0, 0), pivot=(0, 0), pos=(col * (LEVEL + 40), row * LEVEL_ROW),
                                                   size=(LEVEL, LEVEL)),
                                              image(WHITE, "lock"),
                                              comp("Button", {"onClick": [binding(LEVELS, "CLManager", "LevelSelect", i)]})],
                           [obj(f"Level{i + 1}Badge", [rect((0.5, 1), pos=(0, -26), size=(64, 44)),
                                                       image([0, 0, 0, 0.6], "button_rounded", sliced=True,
                                                             raycast=False)],
                                [label(f"Level{i + 1}Number", str(i + 1), 28, CREAM, box=(64, 44), bold=True)]),
                            level_stars(i)]))
    # Three rows between the title and the notice below them on a phone held sideways.
    grid = obj("LevelGrid", [rect(pos=(0, 40), size=(4 * (LEVEL + 40) + LEVEL, 2 * LEVEL_ROW + LEVEL + LEVEL_STARS))],
               buttons,
               id="levelGrid")
    level_panel = obj("LevelPanel", [fill_rect(), panel_marker()], [
        label("LevelTitle", "Choose a level", 48, CREAM, (0.5, 0), (0, 70), (700, 70), bold=True, outline=OUTLINE),
        grid,
        obj("LockedNotice", [rect((0.5, 1), pos=(0, -36), size=(900, 48)), text("", 30, GOLD, bold=True, outline=OUTLINE)],
            id="lockedNotice", active=False),
    ], id="levelPanel", active=False)

    canvas = obj("Canvas", [comp("Canvas")], [bg, mode_panel, level_panel, back])
    controller = obj("LevelSelection", [
        comp("modeselection", {"FAmilymode": "storyBtn", "Freemode": "freeBtn", "lockimage": "freeLockImg",
                               "levelselection": "levelPanel", "modeslection": "modePanel",
                               "storyProgress": "storyProgress", "storyArt": "storyArt", "levelIcons": LEVEL_ICONS},
             id=MODE),
        comp("CLManager", {"levelIcons": LEVEL_ICONS, "lockImage": "lock", "levelCanvas": "levelGrid",
                            "lockedNotice": "lockedNotice", "starOn": "star_filled", "starOff": "star_empty"},
             id=LEVELS)])
    # The lock's image is what modeselection hides.
    lock = mode_panel["children"][2]["children"][0]
    lock["components"][1]["id"] = "freeLockImg"
    # Over the clearing towards the big tree and the forest, slowly turning.
    view = backdrop() + [
        obj("ViewPoint", id="selectorView", position=[0, 1.0, 0]),
        obj("Main Camera", [comp("Camera", {"fieldOfView": 55, "farClipPlane": 200}),
                            comp("RotateCamera", {"target": "selectorView"})],
            tag="MainCamera", position=[0, 6.0, -14.0], rotation=[14, 0, 0])]
    return {"objects": view + [canvas, controller, ad_wait_panel(),
                               obj("CheckActiveLoading", [comp("CheckActiveLoading")])]}


def write(name, scene):
    with open(os.path.join(SCENES, name), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("MainMenu.json", main_menu())
    write("Shop.json", shop())
    write("LevelSelector.json", level_selector())
