"""Small builders for UI objects in scene files (reference layout 1280 x 720, y down)."""

WHITE = [1, 1, 1, 1]
INK = [0.16, 0.12, 0.08, 1]
CREAM = [1.0, 0.97, 0.9, 1]
LEAF = [0.36, 0.62, 0.28, 1]
BARK = [0.55, 0.36, 0.2, 1]
TITLE_INK = [0.38, 0.22, 0.1, 1]  # brown words on a dimmed card keep 4.5:1
DIM = [0, 0, 0, 0.55]
LOGO_INK = [0.353, 0.227, 0.118, 1]  # the boot screens' name on the plank

# Touch sizes in reference units. A phone held sideways (844 x 390) draws a unit at 0.6 px, and a panel fitted
# beside a banner may shrink to nine tenths: 80 keeps every target above the 44 px a thumb needs, 16 keeps
# neighbours 8 px apart.
TOUCH = 80
GAP = 16


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    anchor_max = anchor_max or anchor_min
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def fill_rect():
    return rect((0, 0), (1, 1), size=(0, 0))


def image(color=WHITE, sprite=None, sliced=False, raycast=True, filled=False, fill=1.0, method=0):
    f = {"color": color, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    if sliced:
        f["sliced"] = True
    if filled:
        f.update({"filled": True, "fillAmount": fill, "fillMethod": method})
    return {"type": "Image", "fields": f}


# A dark ring round light text drawn straight over the 3D scene: far above 4.5:1 against cream or gold.
OUTLINE = [0.1, 0.07, 0.04, 0.9]


def text(s, size=28, color=INK, align=1, valign=1, bold=False, outline=None):
    f = {"text": s, "fontSize": size, "color": color, "alignment": align, "vAlignment": valign, "bold": bold,
         "raycastTarget": False}
    if outline:
        f["outline"] = list(outline)
    return {"type": "Text", "fields": f}


def obj(name, components=(), children=(), id=None, active=True, tag=None, position=None, rotation=None,
        scale=None):
    o = {"name": name, "components": list(components)}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    if position is not None:
        o["position"] = list(position)
    if rotation is not None:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = scale
    if children:
        o["children"] = list(children)
    return o


def binding(target, component, op, arg=None):
    b = {"target": target, "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, label, bindings, anchor=(0.5, 0.5), pos=(0, 0), size=(220, TOUCH), color=LEAF, id=None,
           active=True, font=28):
    return obj(name, [rect(anchor, pos=pos, size=size), image(color, "button_rounded", sliced=True),
                      {"type": "Button", "fields": {"onClick": bindings}}],
               [obj(name + "Label", [fill_rect(), text(label, font, CREAM, bold=True)])], id=id, active=active)


def icon_button(name, icon, bindings, anchor, pos, size=96, color=(0.2, 0.3, 0.2, 0.75), id=None, active=True,
                extra=(), disc="button_round"):
    comps = [rect(anchor, pos=pos, size=(size, size)), image(list(color), disc)]
    if bindings is not None:
        comps.append({"type": "Button", "fields": {"onClick": bindings}})
    comps.extend(extra)
    return obj(name, comps, [obj(name + "Icon", [rect(size=(size * 0.62, size * 0.62)), image(WHITE, icon, raycast=False)])],
               id=id, active=active)


def panel_marker(default=None, takes_text=False):
    """Marks a panel's root: the keys and the pad drive it. `default`: ids of its confirming buttons.
    `takes_text`: a text field is on it, so Space types and only Enter presses."""
    fields = {}
    if default:
        fields["defaultButtons"] = list(default)
    if takes_text:
        fields["takesText"] = True
    return {"type": "UiPanel", "fields": fields} if fields else {"type": "UiPanel"}


# The settings component's fields for the look rows' texts (one settings panel per scene).
LOOK_TEXTS = {"LookText": "lookText", "InvertText": "invertText", "StickText": "stickText",
              "DifficultyText": "difficultyText"}
# How much taller the look rows are than one row: the invert and stick switches, then the difficulty switch.
LOOK_ROWS_BELOW = 2 * (TOUCH + GAP)
# The settings card, the same in the menu and in a level: from the top, the title, the music and sound switches,
# the look rows, and the bottom row (y from the card's centre).
SETTINGS_WIDTH = 3 * 250 + 2 * GAP + 100  # three bottom buttons (SETTINGS_BUTTON) side by side
SETTINGS_HEIGHT = 640  # at 0.6 px a unit, whole on a phone held sideways (390 px tall)
SETTINGS_SWITCH_Y = -178
SETTINGS_SWITCH = 96
SETTINGS_LOOK_Y = -32
SETTINGS_ROW_WIDTH = 780
# The bottom row: a scene's own extra button on the left, the confirming OK on the right.
SETTINGS_BOTTOM_Y = -64
SETTINGS_BUTTON = (250, TOUCH)


def look_rows(target, component, y, width=SETTINGS_ROW_WIDTH):
    """The look speed (minus, label, plus), below it the invert switch beside the touch stick's place
    (under the thumb or fixed), and under those the difficulty switch; `y` from the card's centre."""
    def op(name):
        return [binding(target, component, name)]
    half = (width - GAP) / 2
    invert = button("InvertLook", "Invert look: Off", op("invert_handle"), pos=(-(half + GAP) / 2, y + TOUCH + GAP),
                    size=(half, TOUCH), font=28, color=BARK)
    invert["children"][0]["id"] = LOOK_TEXTS["InvertText"]
    stick = button("StickPlace", "Stick: Under thumb", op("stick_handle"), pos=((half + GAP) / 2, y + TOUCH + GAP),
                   size=(half, TOUCH), font=28, color=BARK)
    stick["children"][0]["id"] = LOOK_TEXTS["StickText"]
    hard = button("Difficulty", "Difficulty: Normal", op("difficulty_handle"), pos=(0, y + LOOK_ROWS_BELOW),
                  size=(width, TOUCH), font=28, color=BARK)
    hard["children"][0]["id"] = LOOK_TEXTS["DifficultyText"]
    return [
        button("LookSlower", "-", op("look_slower"), pos=(-(width - TOUCH) / 2, y), size=(TOUCH, TOUCH), font=40),
        obj("LookSpeed", [rect(pos=(0, y), size=(width - 2 * (TOUCH + GAP), 56)),
                          text("Look speed 100%", 28, INK, bold=True)], id=LOOK_TEXTS["LookText"]),
        button("LookFaster", "+", op("look_faster"), pos=((width - TOUCH) / 2, y), size=(TOUCH, TOUCH), font=40),
        invert,
        stick,
        hard,
    ]


def audio_switch(name, id, on_icon, off_icon, bindings, x, caption, y=-138, size=112):
    """A music or sound switch of a settings card: the button's first child is the on-mark (a green disc with
    the "on" picture) that the settings switch; without it the crossed-out "off" picture drawn under the
    button shows. The picture is a sibling drawn first, smaller than the disc, so the mark hides it whole."""
    off = obj(name + "Off", [rect(pos=(x, y), size=(size * 0.72, size * 0.72)),
                             image([0.45, 0.45, 0.42, 1], off_icon, raycast=False)])
    icon = size * 0.64
    mark = obj(name + "On", [rect(size=(size, size)), image(LEAF, "button_round", raycast=False)],
               [obj(name + "OnIcon", [rect(size=(icon, icon)), image(WHITE, on_icon, raycast=False)])])
    label = obj(name + "Caption", [rect((0.5, 1), pos=(0, 26), size=(200, 52)), text(caption, 28, INK, bold=True)])
    switch = obj(name, [rect(pos=(x, y), size=(size, size)), image([1, 1, 1, 0]),
                        {"type": "Button", "fields": {"onClick": bindings}}], [mark, label], id=id)
    return [off, switch]


def settings_panel(name, id, target, component, ok_name, ok_id, ok_bindings, extra=None):
    """The settings card of the menu and of a level, one layout: the music and sound switches, the look rows,
    and along the bottom the scene's `extra` button (left, optional), the way to the options page and OK
    (right). Beside the card, hidden, the options and controls cards (see options_cards). `target`/`component`:
    the settings component the switches drive; the names and ids are each scene's own, which tests and the
    bot press."""
    def op(what):
        return [binding(target, component, what)]
    children = (audio_switch("MusicButton", "musicButton", "icon_music_on", "icon_music_off", op("music_handle"),
                             -110, "Music", y=SETTINGS_SWITCH_Y, size=SETTINGS_SWITCH)
                + audio_switch("SoundButton", "soundButton", "icon_sound_on", "icon_sound_off", op("Sound_handle"),
                               110, "Sound", y=SETTINGS_SWITCH_Y, size=SETTINGS_SWITCH)
                + look_rows(target, component, SETTINGS_LOOK_Y))
    # Three places along the bottom, the same on every card: the scene's own button, Options, OK.
    step = SETTINGS_BUTTON[0] + GAP
    width = SETTINGS_WIDTH
    if extra:
        extra_name, extra_label, extra_bindings, extra_color = extra
        children.append(button(extra_name, extra_label, extra_bindings, (0.5, 1), (-step, SETTINGS_BOTTOM_Y),
                               SETTINGS_BUTTON, extra_color))
    children.append(button("OptionsButton", "Options", [binding(OPTIONS_PAGE, "OptionsPage", "show_options")],
                           (0.5, 1), (0, SETTINGS_BOTTOM_Y), SETTINGS_BUTTON, BARK, id="optionsButton"))
    children.append(button(ok_name, "OK", ok_bindings, (0.5, 1), (step, SETTINGS_BOTTOM_Y),
                           SETTINGS_BUTTON, LEAF, id=ok_id))
    root = panel(name, id, "Settings", children, width=width, height=SETTINGS_HEIGHT,
                 default=[ok_id, "optionsBack", "controlsBack"])
    root["children"][0]["id"] = "settingsCard"
    root["children"].extend(options_cards())
    root["components"].append({"type": "OptionsPage", "id": OPTIONS_PAGE, "fields": OPTIONS_FIELDS})
    return root


# The options and controls cards, as wide as the settings card (wider would shrink beside a banner).
OPTIONS_PAGE = "optionsPage"
OPTIONS_WIDTH = SETTINGS_WIDTH
OPTIONS_HALF = (OPTIONS_WIDTH - 32 - GAP) / 2  # a column of two
OPTIONS_TOP = 120  # the first row's top, below the title
ACTIONS = ["Forward", "Back", "Left", "Right", "Jump", "Sprint", "Bite", "Eat"]
OPTIONS_FIELDS = {
    "SettingsCard": "settingsCard", "OptionsCard": "optionsCard", "ControlsCard": "controlsCard",
    "MusicVolumeText": "musicVolumeText", "EffectsVolumeText": "effectsVolumeText", "TextSizeText": "textSizeText",
    "CaptionsText": "captionsText", "ReduceMotionText": "reduceMotionText", "StickSizeText": "stickSizeText",
    "StickOpacityText": "stickOpacityText", "LeftHandedText": "leftHandedText", "ControlsNote": "controlsNote",
    "BindingTexts": [f"binding{a}Text" for a in ACTIONS], "ControlsGroup": "controlsRows",
}


def options_cards():
    def op(what, arg=None):
        return [binding(OPTIONS_PAGE, "OptionsPage", what, arg)]

    def column(i):
        return (-1 if i == 0 else 1) * (OPTIONS_HALF + GAP) / 2

    def row_y(r):  # a row's centre, from the card's top
        return OPTIONS_TOP + r * (TOUCH + GAP) + TOUCH / 2

    def switch(name, label, what, col, r, text_id, color=BARK):
        b = button(name, label, op(what), (0.5, 0), (column(col), row_y(r)), (OPTIONS_HALF, TOUCH), color, font=28)
        b["children"][0]["id"] = text_id
        return b

    def volume(prefix, label, col, text_id):
        x = column(col)
        inner = OPTIONS_HALF - 2 * TOUCH - 8  # words only, so they may come near the buttons
        y = row_y(0)
        return [
            button(prefix + "Quieter", "-", op(prefix.lower() + "_quieter"), (0.5, 0),
                   (x - (OPTIONS_HALF - TOUCH) / 2, y), (TOUCH, TOUCH), font=40),
            obj(prefix + "Volume", [rect((0.5, 0), pos=(x, y), size=(inner, 64)), text(label, 28, INK, bold=True)],
                id=text_id),
            button(prefix + "Louder", "+", op(prefix.lower() + "_louder"), (0.5, 0),
                   (x + (OPTIONS_HALF - TOUCH) / 2, y), (TOUCH, TOUCH), font=40),
        ]

    bottom = (0.5, 1)
    step = SETTINGS_BUTTON[0] + GAP
    options = (volume("Music", "Music 100%", 0, "musicVolumeText")
               + volume("Effects", "Effects 100%", 1, "effectsVolumeText")
               + [switch("TextSize", "Text size 100%", "text_size_handle", 0, 1, "textSizeText"),
                  switch("Captions", "Captions: Off", "captions_handle", 1, 1, "captionsText"),
                  switch("ReduceMotion", "Reduce motion: Off", "reduce_motion_handle", 0, 2, "reduceMotionText"),
                  switch("LeftHanded", "Left-handed: Off", "left_handed_handle", 1, 2, "leftHandedText"),
                  switch("StickSize", "Stick size 100%", "stick_size_handle", 0, 3, "stickSizeText"),
                  switch("StickOpacity", "Stick opacity 100%", "stick_opacity_handle", 1, 3, "stickOpacityText"),
                  button("ControlsButton", "Controls", op("show_controls"), bottom, (-step / 2, SETTINGS_BOTTOM_Y),
                         SETTINGS_BUTTON, BARK, id="controlsButton"),
                  button("OptionsBack", "Back", op("show_settings"), bottom, (step / 2, SETTINGS_BOTTOM_Y),
                         SETTINGS_BUTTON, LEAF, id="optionsBack")])
    rows = []
    for i, action in enumerate(ACTIONS):
        b = button("Bind" + action, action, op("remap", i), (0.5, 0), (column(i % 2), row_y(i // 2) + 32),
                   (OPTIONS_HALF, TOUCH), BARK, font=28)
        b["children"][0]["id"] = f"binding{action}Text"
        rows.append(b)
    note = obj("ControlsNote", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 90), size=(OPTIONS_WIDTH - 100, 58)),
                                text("Press a row, then its new key or pad button", 28, INK)], id="controlsNote")
    # While a row waits for its key every button rests, or the Enter or Space taken would press one.
    rows += [button("ResetControls", "Reset", op("reset_controls"), bottom, (-step / 2, SETTINGS_BOTTOM_Y),
                    SETTINGS_BUTTON, BARK, id="resetControls"),
             button("ControlsBack", "Back", op("show_options"), bottom, (step / 2, SETTINGS_BOTTOM_Y),
                    SETTINGS_BUTTON, LEAF, id="controlsBack")]
    controls = [note, obj("ControlsRows", [fill_rect(), {"type": "CanvasGroup"}], rows, id="controlsRows")]
    return [card("OptionsCard", "optionsCard", "Options", options), card("ControlsCard", "controlsCard", "Controls",
                                                                       controls)]


def card(name, id, title, children, width=OPTIONS_WIDTH, height=SETTINGS_HEIGHT):
    """A cream card with its brown title, hidden until its page opens."""
    heading = obj(name + "Title", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 26), size=(width - 80, 64)),
                                   text(title, 40, BARK, bold=True)])
    return obj(name, [rect(size=(width, height)), image(CREAM, "panel", sliced=True)], [heading] + list(children),
               id=id, active=False)


LOGO_RIBBON = ((0.137, 0.352), (0.785, 0.664))  # the blank ribbon on the logo art (gen_ui.py logo), 0..1 of the image


def logo(name, anchor=(0.5, 0.5), pos=(0, 0), width=384, pivot=(0.5, 0.5), title="Burrowtide"):
    """The wooden logo plank at its own 2:1 shape, with the game's name on its ribbon."""
    ribbon = obj(name + "Name", [rect(LOGO_RIBBON[0], LOGO_RIBBON[1], size=(0, 0)),
                                 text(title, round(width * 0.088), LOGO_INK, bold=True)])
    return obj(name, [rect(anchor, pivot=pivot, pos=pos, size=(width, width / 2)), image(WHITE, "logo", raycast=False)],
               [ribbon])


def panel(name, id, title, body_children, width=720, height=420, active=False, body=None, default=None,
          body_height=150):
    """A full-screen dim layer (the object the game switches) holding a card."""
    card_children = [obj(name + "Title", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 26), size=(width - 80, 64)),
                                           text(title, 40, BARK, bold=True)])]
    if body:
        card_children.append(obj(name + "Body", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 96),
                                                      size=(width - 100, body_height)), text(body, 28, INK)]))
    card_children.extend(body_children)
    card = obj(name + "Card", [rect(size=(width, height)), image(CREAM, "panel", sliced=True)], card_children)
    return obj(name, [fill_rect(), image(DIM), panel_marker(default)], [card], id=id, active=active)


# ---------------------------------------------------------------- the naming card

NAMING_KEYS = ["QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"]
NAMING_KEY = TOUCH + 8  # a key of the letter grid, each way: 44 px on a phone even beside the banner
NAMING_WIDTH = 10 * NAMING_KEY + 9 * GAP + 64
NAMING_FIELD, NAMING_RANDOM = 320, 150
NAMING_COLUMN_SPACING = NAMING_FIELD + GAP + NAMING_RANDOM + 40


def naming_card(name, id):
    """The card that asks for family names: two columns (the name's field with whose it is, a random-name
    button), the letter grid, and Space, Delete and OK along the bottom. NamingCard fills and moves them."""
    target = lambda op, arg=None: binding(id, "NamingCard", op, arg)  # noqa: E731
    columns = []
    column_y = 84
    for i in range(2):
        x = (i - 0.5) * NAMING_COLUMN_SPACING
        field = obj(f"NameField{i}", [rect((0, 0), pivot=(0, 0), pos=(0, 0), size=(NAMING_FIELD, NAMING_KEY)),
                                      image(WHITE, "panel", sliced=True),
                                      {"type": "Button", "fields": {"onClick": [target("Select", i)]}}],
                    [obj(f"NameLabel{i}", [rect((0, 0), (1, 0), pivot=(0.5, 0), pos=(0, 10), size=(-40, 24)),
                                           text("", 20, BARK, align=0, bold=True)], id=f"{id}Label{i}"),
                     obj(f"NameFieldText{i}", [rect((0, 0), (1, 1), pivot=(0.5, 0.5), pos=(0, 10), size=(-32, -28)),
                                               text("", 32, INK, bold=True)], id=f"{id}Field{i}")],
                    id=f"{id}FieldBack{i}")
        random_button = button(f"NameRandom{i}", "Random", [target("Random", i)], (0, 0),
                               (NAMING_FIELD + GAP + NAMING_RANDOM / 2, NAMING_KEY / 2),
                               size=(NAMING_RANDOM, NAMING_KEY), color=BARK, font=26)
        columns.append(obj(f"NameColumn{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(x, column_y),
                                                   size=(NAMING_FIELD + GAP + NAMING_RANDOM, NAMING_KEY))],
                           [field, random_button], id=f"{id}Column{i}"))
    keys = []
    top = column_y + NAMING_KEY + 20
    step = NAMING_KEY + GAP
    for r, letters in enumerate(NAMING_KEYS):
        for c, ch in enumerate(letters):
            x = (c - (len(letters) - 1) / 2) * step
            keys.append(button(f"Key{ch}", ch, [target("Letter", ord(ch))], (0.5, 0),
                               (x, top + r * step + NAMING_KEY / 2), size=(NAMING_KEY, NAMING_KEY),
                               color=[0.45, 0.55, 0.35, 1], font=30))
    bottom_y = top + 3 * step + NAMING_KEY / 2
    space_w, delete_w, ok_w = 3 * NAMING_KEY + 2 * GAP, 2 * NAMING_KEY + GAP, 2 * NAMING_KEY + GAP
    keys += [
        button("KeySpace", "Space", [target("Letter", 32)], (0.5, 0), (-(space_w / 2 + GAP + delete_w / 2) - 40,
                                                                         bottom_y),
               size=(space_w, NAMING_KEY), color=[0.45, 0.55, 0.35, 1], font=26),
        button("KeyDelete", "Delete", [target("Backspace")], (0.5, 0), (-40, bottom_y), size=(delete_w, NAMING_KEY),
               color=BARK, font=26),
        button("NamingOK", "OK", [target("Done")], (0.5, 0), (delete_w / 2 + 3 * GAP + ok_w / 2, bottom_y),
               size=(ok_w, NAMING_KEY), id=id + "Ok"),
    ]
    height = bottom_y + NAMING_KEY / 2 + 18
    title = obj(name + "Title", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 18), size=(NAMING_WIDTH - 80, 56)),
                                 text("Name your family", 40, BARK, bold=True)], id=id + "Title")
    card = obj(name + "Card", [rect(size=(NAMING_WIDTH, height)), image(CREAM, "panel", sliced=True)],
               [title] + columns + keys)
    return obj(name, [fill_rect(), image(DIM), panel_marker([id + "Ok"], takes_text=True),
                      {"type": "NamingCard", "fields": {
                          "Title": id + "Title", "Columns": [f"{id}Column{i}" for i in range(2)],
                          "Labels": [f"{id}Label{i}" for i in range(2)], "Fields": [f"{id}Field{i}" for i in range(2)],
                          "FieldBacks": [f"{id}FieldBack{i}" for i in range(2)],
                          "ColumnSpacing": NAMING_COLUMN_SPACING}}],
               [card], id=id, active=False)
