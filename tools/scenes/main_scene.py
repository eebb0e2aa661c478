#!/usr/bin/env python3
"""Writes assets/scenes/MainScene.json: the game scene.

The jungle world (jungle_world.py), the GameManager object with its
companions, the player and the mate, the cameras and the sixteen opening
flights, the panels and the in-game controls, and the level roots with the
content of the fifteen story levels and the free level.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import jungle_world as jw  # noqa: E402
from ui import (BARK, CREAM, DIM, INK, LEAF, WHITE, binding, button, fill_rect, icon_button, image, obj,  # noqa: E402
                panel, rect, text)
from ui import GAP, LOOK_TEXTS, TOUCH, logo, naming_card, panel_marker, settings_panel  # noqa: E402

GM = "gm"
PLAYER_SCALE = 2.0  # the rabbit model is half a metre; the game's distances want a metre


def gm_op(op, arg=None):
    return binding(GM, "GameManager", op, arg)


# ---------------------------------------------------------------- level layout

def facing(frm, to):
    """The yaw that looks from one (x, z) to another."""
    return math.degrees(math.atan2(to[0] - frm[0], to[1] - frm[1]))


# Each level starts in its own place, facing its first goal: (x, z), yaw.
SPAWNS = {
    0: ((-4.0, 4.0), facing((-4, 4), (-26, 8))),          # the burrow clearing, towards the meadow
    1: ((-28.0, -32.0), facing((-28, -32), (0, 0))),      # on the farm path, the clearing and the pond ahead
    2: ((-6.0, 20.0), facing((-6, 20), (-12, 60))),       # the path north, towards the big tree
    3: ((100.0, -10.0), facing((100, -10), (60, 40))),    # east of the pond, the glade far to the west
    4: ((-80.0, 20.0), facing((-80, 20), (-110, -24))),   # the meadow
    5: ((-3.0, -2.0), facing((-3, -2), (24, 18))),        # at home
    6: ((4.0, 2.0), facing((4, 2), (-8, -7))),            # the clearing, the burrow ahead
    7: ((4.0, -4.0), facing((4, -4), (24, -18))),         # the clearing, down the cave path
    8: ((12.0, -10.0), facing((12, -10), jw.ARCH)),       # on the cave path, the arch ahead
    9: ((-34.0, 66.0), facing((-34, 66), (-80, 92))),     # the dense forest's edge
    10: ((20.0, 4.0), facing((20, 4), (104, 20))),        # the clearing's east side
    11: ((62.0, -50.0), facing((62, -50), (96, -56))),    # past the arch
    12: ((-6.0, -12.0), facing((-6, -12), (-62, -66))),   # on the farm path
    13: ((-13.0, -3.0), facing((-13, -3), (-26, 8))),     # beside the burrow, the way west ahead
    14: ((40.0, -40.0), facing((40, -40), (88, -78))),    # under the arch, the hills ahead
}


def ground(x, z):
    # Objectives stand on the jungle's ground.
    return jw.height(x, z)


def food_item(name, model, x, z, id):
    return obj(name, [{"type": "Model", "fields": {"model": model}}], id=id, position=[x, ground(x, z), z],
               scale=2.2)


def checkpoint(name, id, x, z, *, eating=False, drinking=False, next_id=None, on_object=None, on_items=(),
               off_items=(), action="eat", active=True, children=(), y=None, main_model="playerModel", color=None):
    """A checkpoint of a chain. With action=None it is a waypoint: no button, no clip, done on entry."""
    fields = {"Eating": eating, "Drinking": drinking, "mainModel": main_model, "GM": GM,
              "PlayerCanvas": "playerCanvas"}
    if action:
        fields.update({"ActionAnim": action, "ActionButton": "actionButton",
                       "EatSound": "eat" if action == "eat" else "drink",
                       # Offered once the food is at the rabbit's mouth, not only underfoot.
                       "Mouth": "mouth", "reach": 1.5, "reachAngle": 60,
                       # The HUD's prompt points at the food's top (water: the shore).
                       "Prompt": "actionPrompt", "foodHeight": 0.3 if action == "eat" else 0.05})
    if next_id:
        fields["NextParticle"] = next_id
    if on_object:
        fields["OnObject"] = on_object
    if on_items:
        fields["OnItems"] = list(on_items)
    if off_items:
        fields["OffItems"] = list(off_items)
    if color is None:
        color = [1.0, 0.85, 0.3, 0.9] if eating else [0.4, 0.75, 1.0, 0.9]
    marker = {"type": "ParticleSystem", "fields": {
        "emissionRate": 14, "startLifetime": 1.6, "startSpeed": 0.6, "startSize": 0.22, "gravity": -0.4,
        "direction": [0, 1, 0], "spreadAngle": 25, "radius": 0.7, "additive": True, "seed": sum(map(ord, name)) % 1000,
        "startColor": color}}
    ring = obj(name + "Ring", [{"type": "Model", "fields": {"model": "checkpoint"}}], scale=0.8)
    return obj(name, [{"type": "DirectionCheckpoint", "fields": fields},
                      {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.6, 2.0, 2.6], "center": [0, 1, 0]}},
                      marker],
               [ring] + list(children), id=id, active=active, tag="Checkpoint",
               position=[x, ground(x, z) if y is None else y, z])


def guide_trail(name, goal_id):
    """Footprints from where the player starts to the level's first goal."""
    walker = obj(name + "Walker", [
        {"type": "NavMeshAgent", "enabled": False, "fields": {"speed": 5}},
        {"type": "NavMeshMove", "enabled": False, "fields": {"Destination": goal_id, "StoppingDistance": 1.5,
                                                             "speed": 5}}], id=name + "Walker")
    return obj(name, [{"type": "FootPrint_Instan", "fields": {
        "NavObj": name + "Walker", "FootPrint": "prefabs/footprint.json", "heightAdjustment": 0.03}}],
        [walker])


def enemy_trail(name):
    """Footprints from the player to the nearest enemy of the level's quest, laid again after each walk."""
    walker = obj(name + "Walker", [
        {"type": "NavMeshAgent", "enabled": False, "fields": {"speed": 6}},
        {"type": "NavMeshMove", "enabled": False, "fields": {"StoppingDistance": 2.5, "speed": 6}}],
        id=name + "Walker")
    return obj(name, [{"type": "FootPrint_Instan", "fields": {
        "NavObj": name + "Walker", "FootPrint": "prefabs/footprint.json", "heightAdjustment": 0.03,
        "ToNearestEnemy": True, "Again": 6}}], [walker])


def health_bar(id, y, width=0.8):
    """A bar over a family member's head (a world-space sign facing the camera): hidden until the first hit.
    A whole bar in a white frame, where an enemy's is cut into fifths with no frame: the two differ by their
    pattern for eyes that do not tell the pink from the red."""
    return obj("HealthBar", [{"type": "Canvas", "fields": {"worldSpace": True, "worldSize": [width, width * 0.14]}},
                             rect(size=(100, 14))],
               [obj("HealthFrame", [rect((0, 0), (1, 1), size=(6, 6)), image(WHITE, raycast=False)]),
                obj("HealthBack", [fill_rect(), image([0, 0, 0, 0.55], raycast=False)],
                    [obj("HealthFill", [fill_rect(), image([0.93, 0.42, 0.58, 1], raycast=False, filled=True,
                                                           fill=1.0)],
                         id=id + "Fill")])],
               id=id, active=False, position=[0, y, 0])


def name_tag(id, y, width=0.8):
    """The family member's name over its health bar: outlined, so it reads on leaves and sky."""
    return obj("NameTag", [{"type": "Canvas", "fields": {"worldSpace": True, "worldSize": [width, width * 0.25]}},
                           rect(size=(160, 40))],
               [obj("Name", [fill_rect(), outlined(text("", 30, CREAM, bold=True))], id=id)],
               position=[0, y, 0])


# Each stage of the kids' growing up: the model with its proportions, the size against the newborn's and the
# speed against the scene's (as the game's family table has them).
KID_STAGES = {"born": ("rabbit_kid", 1.0, 1.0), "young": ("rabbit_kid_young", 1.2, 1.15),
              "nearly grown": ("rabbit_kid_grown", 1.4, 1.3)}


def kid_stage(level):
    """The kids' stage in a story level: born in 6, young from 8, nearly grown from 10."""
    return "nearly grown" if level >= 10 else "young" if level >= 8 else "born"


def family_member(member, tag_id=None):
    fields = {"Member": member}
    if tag_id:
        fields["NameTag"] = tag_id
    return {"type": "FamilyMember", "fields": fields}


# The top of the play view: the banner and the health bar on the first strip, the pause row and any line of
# text (hints, free play's tally) on the second, all above the middle third of a phone held sideways.
HUD_ROW = 120
# The pause row's buttons, centre to centre: room for a label under each, the skip button clear of the line
# of text in the middle.
ROW_STEP = TOUCH + 30


# Text over the play view keeps a dark ring round every glyph, readable on sky and on leaves alike.
SCENE_OUTLINE = [0.08, 0.06, 0.04, 0.9]


def outlined(component, color=SCENE_OUTLINE):
    component["fields"]["outline"] = list(color)
    return component


# The hint's box: two lines of its longest words, between the minimap and the pause row, above the middle.
HINT_SIZE = (632, 92)


def hints(prefix=""):
    """The first levels teach the controls with a line of text over the play view; ControlHints moves it to
    the bottom of the view while the next goal would lie under it at the top."""
    hint_id = prefix + "hintText"
    return obj("Hints", [{"type": "Canvas", "fields": {"sortingOrder": 5}}], [
        obj("HintText", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, HUD_ROW), size=HINT_SIZE),
                         image([0, 0, 0, 0], "panel", sliced=True, raycast=False),
                         outlined(text("", 28, CREAM, bold=True)),
                         {"type": "ControlHints", "fields": {"hint": hint_id, "actionButton": "actionButton",
                                                            "bottomGap": 24}}],
            id=hint_id)], id=prefix + "hintCanvas")


def chain_trails(prefix, goals, *, min_gap=25.0):
    """Footprints to the first goal, and from each goal to the next where the next is far: the trail from
    goal i starts when goal i is reached (its OnItems), so it begins where the player stands then."""
    trails = [guide_trail(f"{prefix}Trail0", goals[0][0])]
    after = {}
    for i in range(1, len(goals)):
        (_, ax, az), (gid, bx, bz) = goals[i - 1], goals[i]
        if math.hypot(bx - ax, bz - az) >= min_gap:
            t = guide_trail(f"{prefix}Trail{i}", gid)
            t["active"] = False
            t["id"] = f"{prefix}trail{i}"
            trails.append(t)
            after[goals[i - 1][0]] = t["id"]
    return trails, after


def tutorial_spot(name, x, z):
    """Walking in opens the tutorial panel once (and pauses)."""
    return obj(name, [{"type": "tutorial_enable"},
                      {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [6, 3, 6], "center": [0, 1.5, 0]}}],
               position=[x, ground(x, z), z])


def level0():
    # From the burrow clearing along the path into the meadow, and on towards the farm.
    foods = [("Carrot", "carrot", -26.0, 8.0), ("Apple", "apple", -50.0, 19.5), ("Berries", "berries", -72.0, 34.0),
             ("Carrot", "carrot", -98.0, 22.0), ("Apple", "apple", -88.0, -12.0), ("Berries", "berries", -92.0, -50.0)]
    return food_chain("l0", foods) + [hints(), tutorial_spot("TutorialSpot0", -12.0, 5.6)]


def level2():
    # North past the big tree, east along the loop path, a drink at the pond's north shore.
    return food_chain("l2", [("Berries", "berries", -12.0, 59.0), ("Apple", "apple", 20.0, 65.0),
                             ("Carrot", "carrot", 48.0, 74.0), ("Berries", "berries", 40.0, 102.0),
                             ("Apple", "apple", 14.0, 124.0),
                             ("Water", None, 63.5, 57.0)])


def home_goal(id, *, active=False):
    """The home goal in front of the burrow: walking in wins the level."""
    return obj("HomeGoal", [
        {"type": "TriggerScript"},
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [4.5, 2.5, 4.5], "center": [0, 1.2, 0]}},
        {"type": "ParticleSystem", "fields": {"emissionRate": 18, "startLifetime": 1.8, "startSpeed": 0.7,
                                              "startSize": 0.25, "gravity": -0.3, "direction": [0, 1, 0],
                                              "spreadAngle": 30, "radius": 1.6, "additive": True, "seed": 55,
                                              "startColor": [1.0, 0.9, 0.4, 0.9]}}],
        [obj("HomeRing", [{"type": "Model", "fields": {"model": "checkpoint"}}], scale=0.9)],
        id=id, active=active, tag="Checkpoint", position=[HOME_GOAL[0], ground(*HOME_GOAL), HOME_GOAL[1]])


HOME_GOAL = (jw.HOME[0] + 2.5, jw.HOME[1] + 2.5)


def level5():
    # The carrot grows by the stream, far up north; home is the other way.
    pick = checkpoint("PickFood", "l5cp0", 52.0, 112.0, eating=True, next_id="l5home", on_object="carried",
                      off_items=["l5food"], on_items=["l5trail1"],
                      children=[food_item("Carrot", "carrot", 0, 0, "l5food")])
    back = guide_trail("Trail5Home", "l5home")
    back.update({"active": False, "id": "l5trail1"})
    return [pick, home_goal("l5home"), guide_trail("Trail5", "l5cp0"), back]


# Metres: one sent after the family waits until the player is this close to them, so that a player who
# heads there at once arrives before it does.
FAMILY_HUNT_WAIT = 25


def scorpion(id, x, z, *, health=100, speed=4, damage=8, wait=1.2, hunts="player", yaw=180, active=True, y=1,
             detect=14):
    # They start a little above the ground and drop onto it.
    find = {"Player": hunts, "DetectDistance": detect, "MoveSpeed": speed}
    if hunts != "player":
        find["WaitForPlayer"] = FAMILY_HUNT_WAIT
    o = {"id": id, "name": id, "prefab": "prefabs/creatures/scorpion.json", "position": [x, ground(x, z) + y, z],
         "rotation": [0, yaw, 0],
         "components": [
             {"type": "PlayerFind", "fields": find},
             {"type": "EnemyAttack", "fields": {"attackDamage": damage, "attackwait": wait}},
             {"type": "HealthBehaviour", "fields": {"GM": GM, "health": health, "MaxHealth": health}}]}
    if not active:
        o["active"] = False
    return o


def level1():
    # Weak scorpions by the stream above the pond and beyond it: the first lesson in biting back.
    return [scorpion("l1scorpion0", 47, 124, health=50, speed=3, damage=5, wait=1.5, yaw=200),
            scorpion("l1scorpion1", 124, 128, health=50, speed=3, damage=5, wait=1.5, yaw=260),
            scorpion("l1scorpion2", 140, 62, health=50, speed=3, damage=5, wait=1.5, yaw=300),
            hints("l1"), enemy_trail("Trail1"), tutorial_spot("TutorialSpot1", -20.0, -24.0)]


def level3():
    # The glade at the forest's edge: the scorpions come out of the trees at her once the player is near.
    gx, gz = jw.GLADE
    rabbit = obj("RabbitInDanger", [
        {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.0, "center": [0, 0.5, 0]}},
        {"type": "EnemyMove"},
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
        {"type": "PlayerHealthBehaviour", "fields": {"health": 100, "MaxHealth": 100, "GM": GM, "HurtSound": "hurt",
                                                     "DeathBody": "prefabs/rabbit_dead.json",
                                                     "HealthBar": "l3rabbitBarFill", "HealthBarRoot": "l3rabbitBar",
                                                     "DeathMessage": "The rabbit you came to save was killed"}}],
        [health_bar("l3rabbitBar", 1.3), obj("Model", [{"type": "Model", "fields": {"model": "rabbit"}},
                       {"type": "Animation", "fields": {"clip": "idle"}},
                       {"type": "MeshRenderer", "fields": {"model": "rabbit", "material": "mate"}}],
             scale=PLAYER_SCALE * 0.92)],
        id="l3rabbit", tag="Ally", position=[gx, ground(gx, gz) + 0.5, gz], rotation=[0, 150, 0])
    # They appear when play begins (the level's start objects), so the player sees them arrive.
    # Slow biters: with two at her, a rescuer has half a minute to bite them off her.
    attackers = obj("Attackers", [], [
        scorpion("l3scorpion0", -72, 128, speed=2, damage=4, wait=2.0, hunts="l3rabbit", detect=80, yaw=165),
        scorpion("l3scorpion1", -4, 108, speed=2, damage=4, wait=2.0, hunts="l3rabbit", detect=80, yaw=225),
        scorpion("l3scorpion2", -96, 42, active=False, detect=40, yaw=60)], id="l3attackers", active=False)
    return [rabbit, attackers, enemy_trail("Trail3")]


def level9():
    # Hunted through the dense forest.
    spots = [(-80, 92), (-112, 118), (-144, 58), (-118, 144), (-56, 132)]
    return [scorpion(f"l9scorpion{i}", x, z) for i, (x, z) in enumerate(spots)] + [enemy_trail("Trail9")]


# ---------------------------------------------------------------- family

def kid(id, x, z, level, *, member=2, follow=True, min_dist=3, y=0.0, yaw=0.0):
    """A kid of the family: the small rabbit, on the player's side ("Ally"), and enemies can hurt it; grown as
    far as the story has got in `level`."""
    model, size, quicker = KID_STAGES[kid_stage(level)]
    comps = [{"type": "Model", "fields": {"model": model}},
             {"type": "Animation", "fields": {"clip": "idle"}},
             {"type": "MeshRenderer", "fields": {"model": model, "material": "mate"}},
             # In the scaled object's space, like the mate's: about 0.6 m tall.
             {"type": "CharacterController", "fields": {"radius": 0.14, "height": 0.28, "center": [0, 0.15, 0]}},
             {"type": "EnemyMove"},
             {"type": "AudioSource", "fields": {"playOnAwake": False}},
             {"type": "EnemyAnimations", "fields": {"mainModel": id, "idle": "idle", "walk": "walk", "run": "run",
                                                    "jump": "jump", "die": "die", "attack": "attack"}},
             {"type": "PlayerHealthBehaviour", "fields": {"health": 100, "MaxHealth": 100, "GM": GM,
                                                          "HurtSound": "hurt",
                                                          "DeathBody": "prefabs/rabbit_dead.json",
                                                          "HealthBar": id + "BarFill", "HealthBarRoot": id + "Bar",
                                                          "DeathMessage": "Your kid was killed"}},
             family_member(member, id + "Name")]
    if follow:
        comps.append({"type": "PlayerFollow", "fields": {"Player": "player", "mainModel": id,
                                                         "MoveSpeed": round(6 * quicker), "MinDist": min_dist}})
    return obj(f"Kid_{id}", comps, [health_bar(id + "Bar", 0.45, 0.6), name_tag(id + "Name", 0.55, 0.6)], id=id,
               position=[x, y, z], rotation=[0, yaw, 0], scale=PLAYER_SCALE * size, tag="Ally")


def parent(name, material, x, z, yaw, member):
    """A grown-up rabbit waiting at home (levels played as the kid), under its family name."""
    tag = f"{name.lower()}Name"
    return obj(name, [{"type": "Model", "fields": {"model": "rabbit"}},
                      {"type": "Animation", "fields": {"clip": "idle"}},
                      {"type": "MeshRenderer", "fields": {"model": "rabbit", "material": material}},
                      family_member(member, tag)],
               [name_tag(tag, 0.8)], position=[x, 0.4, z], rotation=[0, yaw, 0], scale=PLAYER_SCALE * 0.92)


def chicken(id, x, z, yaw=0, y=0.6):
    return {"id": id, "name": id, "prefab": "prefabs/creatures/chicken.json", "position": [x, ground(x, z) + y, z],
            "rotation": [0, yaw, 0]}


def food_chain(prefix, spots, *, main_model="playerModel", last_next=None, trails=True):
    """Food checkpoints eaten in turn; each shows the next. The last one wins unless last_next follows it.
    Footprints lead to the first, and on from each to the next one when it is far."""
    goals = [(f"{prefix}cp{i}", x, z) for i, (_, _, x, z) in enumerate(spots)]
    extra, after = chain_trails(prefix, goals) if trails else ([], {})
    cps = []
    for i, (label, model, x, z) in enumerate(spots):
        cp_id = f"{prefix}cp{i}"
        next_id = f"{prefix}cp{i + 1}" if i + 1 < len(spots) else last_next
        on_items = [after[cp_id]] if cp_id in after else []
        done = obj("Done", id=f"{prefix}eaten{i}", active=False)
        if model is None:
            cps.append(checkpoint(f"WaterCheckpoint{i + 1}", cp_id, x, z, drinking=True, action="drink",
                                  next_id=next_id, active=(i == 0), main_model=main_model, on_object=done["id"],
                                  on_items=on_items, children=[done]))
            continue
        item_id = f"{prefix}food{i}"
        cps.append(checkpoint(f"FoodCheckpoint{i + 1}", cp_id, x, z, eating=True, next_id=next_id,
                              on_object=done["id"], off_items=[item_id], on_items=on_items, active=(i == 0),
                              main_model=main_model,
                              children=[food_item(label, model, 0.0, 0.0, item_id), done]))
    return cps + extra


def family_kids(prefix, level, count=2):
    # Beside the level's spawn, away from the mate's place at (2, 0, 2) off it.
    (sx, sz), yaw = SPAWNS[level]
    spots = [(sx - 2.0, sz + 1.5), (sx + 1.5, sz - 2.0)]
    return [kid(f"{prefix}kid{i}", x, z, level, member=2 + i, min_dist=3 + i, yaw=yaw, y=ground(x, z) + 0.05)
            for i, (x, z) in enumerate(spots[:count])]


# ---------------------------------------------------------------- levels 4 and up

def level4():
    # From the meadow round the forest's edge and the big tree, the mate following, then home together.
    stops = [(-110.0, -24.0), (-104.0, 8.0), (-98.0, 44.0), (-60.0, 62.0), (-24.0, 58.0), (4.0, 62.0), (12.0, 30.0)]
    cps = []
    for i, (x, z) in enumerate(stops):
        next_id = f"l4cp{i + 1}" if i + 1 < len(stops) else "l4home"
        cps.append(checkpoint(f"Waypoint{i + 1}", f"l4cp{i}", x, z, next_id=next_id, action=None, active=(i == 0),
                              color=[1.0, 1.0, 1.0, 0.9]))
    return cps + [home_goal("l4home"), guide_trail("Trail4", "l4cp0")]


def level6():
    # The kids wait in front of the burrow; three scorpions creep up on them from the farm, the arch and the
    # big tree.
    hx, hz = jw.HOME
    kids = [kid("l6kid0", hx + 2.5, hz + 3.0, 6, member=2, follow=False, y=0.4, yaw=40),
            kid("l6kid1", hx + 0.5, hz + 3.5, 6, member=3, follow=False, y=0.4, yaw=10)]
    scorpions = [scorpion("l6scorpion0", -108, -88, speed=2, damage=4, wait=1.5, hunts="l6kid0", yaw=45, detect=120),
                 scorpion("l6scorpion1", 100, -62, speed=2, damage=4, wait=1.5, hunts="l6kid1", yaw=300, detect=120),
                 scorpion("l6scorpion2", -40, 118, speed=2, damage=4, wait=1.5, hunts="l6kid1", yaw=180, detect=120)]
    return kids + scorpions + [enemy_trail("Trail6")]


def level7():
    # Down the cave path with the family, under the arch: meals on the way, the last by the cave.
    cx, cz = jw.CAVE_FRONT
    return family_kids("l7", 7) + food_chain("l7", [("Carrot", "carrot", 24.0, -18.0),
                                                    ("Apple", "apple", 47.0, -37.0),
                                                    ("Berries", "berries", 72.0, -60.0),
                                                    ("Carrot", "carrot", 64.0, -88.0),
                                                    ("Apple", "apple", 100.0, -64.0),
                                                    ("Berries", "berries", cx - 2.0, cz + 2.0)])


def level8():
    # Two scorpions on the hills to show the kid; when one death is left a third comes out of the cave.
    cx, cz = jw.CAVE
    return family_kids("l8", 8, 1) + [
        scorpion("l8scorpion0", 100, -70, yaw=315),
        scorpion("l8scorpion1", cx, cz, yaw=jw.CAVE_YAW, detect=120, active=False),
        scorpion("l8scorpion2", 58, -132, yaw=20), enemy_trail("Trail8")]


def level10():
    # Apple and berries east of the clearing and up the far shore, then a drink at the pond, all together.
    return family_kids("l10", 10) + food_chain("l10", [("Apple", "apple", 104.0, 20.0),
                                                       ("Berries", "berries", 118.0, 62.0),
                                                       ("Carrot", "carrot", 120.0, 100.0),
                                                       ("Water", None, 84.5, 50.0)])


def level11():
    # The kid plays alone on the hills: berries round the rocks, the last inside the cave.
    ix, iz = jw.CAVE_INSIDE
    fx, fz = jw.CAVE_FRONT  # before the mouth: the way in
    return food_chain("l11", [("Berries", "berries", 96.0, -56.0), ("Berries", "berries", 116.0, -72.0),
                              ("Berries", "berries", 128.0, -96.0), ("Berries", "berries", 72.0, -100.0),
                              ("Berries", "berries", fx, fz), ("Berries", "berries", ix, iz)],
                      main_model="kidModel")


CHICKENS = [("l12chicken0", -78.0, -82.0, 200), ("l12chicken1", -108.0, -76.0, 120),
            ("l12chicken2", -112.0, -112.0, 300), ("l12chicken3", -80.0, -118.0, 60),
            ("l12chicken4", -132.0, -60.0, 150), ("l12chicken5", -60.0, -134.0, 20)]


def level12():
    return [chicken(i, x, z, yaw) for i, x, z, yaw in CHICKENS] + [enemy_trail("Trail12")]


def level13():
    # The kid finds an apple and carries it home, where both parents wait.
    hx, hz = jw.HOME
    # The apple lies in the glade deep in the forest.
    pick = checkpoint("PickFood", "l13cp0", -96.0, 96.0, eating=True, next_id="l13home", on_object="kidCarried",
                      off_items=["l13food"], on_items=["l13trail1"], main_model="kidModel",
                      children=[food_item("Apple", "apple", 0, 0, "l13food")])
    back = guide_trail("Trail13Home", "l13home")
    back.update({"active": False, "id": "l13trail1"})
    return [pick, home_goal("l13home"), parent("Mother", "mate", hx + 0.8, hz + 4.6, 160, 1),
            parent("Father", "duck", hx + 4.6, hz + 1.2, 230, 0), guide_trail("Trail13", "l13cp0"), back]


def level14():
    # The last fight, up the terraces of the rocky hills.
    spots = [(88, -78), (126, -102), (140, -134), (78, -128)]
    return ([scorpion(f"l14scorpion{i}", x, z, health=120, detect=18) for i, (x, z) in enumerate(spots)]
            + [enemy_trail("Trail14")])


def den(name, id, x, z, guards):
    """An enemy den: a ring of rocks its guards stay near; cleared when the last of them dies."""
    y = ground(x, z)
    rocks = [obj(f"DenRock{i}", [{"type": "Model", "fields": {"model": "rock_b" if i % 2 else "rock_a"}}],
                 position=[math.sin(i * 1.26) * 3.2, ground(x + math.sin(i * 1.26) * 3.2, z + math.cos(i * 1.26) * 3.2) - y - 0.1,
                           math.cos(i * 1.26) * 3.2], rotation=[0, i * 67, 0], scale=1.6) for i in range(5)]
    smoke = obj("DenSmoke", [{"type": "ParticleSystem", "fields": {
        "emissionRate": 10, "startLifetime": 2.4, "startSpeed": 0.8, "startSize": 0.5, "gravity": -0.2,
        "direction": [0, 1, 0], "spreadAngle": 20, "radius": 1.2, "seed": sum(map(ord, id)) % 1000,
        "startColor": [0.45, 0.2, 0.15, 0.8]}}])
    members = []
    for gid, gx, gz in guards:
        g = scorpion(gid, gx, gz, detect=16)
        g["position"] = [gx - x, g["position"][1] - y, gz - z]
        members.append(g)
    return obj(name, [], rocks + [smoke] + members, id=id, position=[x, y, z])


def food_spot(name, id, model, x, z):
    """Free play's food, taken by walking in; it grows back (FreeRoam)."""
    marker = {"type": "ParticleSystem", "fields": {
        "emissionRate": 8, "startLifetime": 1.4, "startSpeed": 0.5, "startSize": 0.18, "gravity": -0.4,
        "direction": [0, 1, 0], "spreadAngle": 25, "radius": 0.5, "additive": True, "seed": sum(map(ord, id)) % 1000,
        "startColor": [0.5, 0.75, 1.0, 0.9] if model is None else [1.0, 0.85, 0.3, 0.9]}}
    shown = [{"type": "Model", "fields": {"model": model}}] if model else []
    return obj(name, shown + [marker], id=id, position=[x, ground(x, z), z], scale=2.2 if model else None)


FREE_DENS = [("MeadowDen", "flden0", -62.0, 44.0, [(-60.0, 48.0), (-65.0, 41.0)]),
             ("ForestDen", "flden1", -96.0, 96.0, [(-93.0, 99.0), (-99.0, 92.0), (-92.0, 92.0)]),
             ("HillDen", "flden2", 70.0, -62.0, [(73.0, -60.0), (68.0, -66.0)])]
FREE_CHICKENS = [("flchicken0", -30.0, 18.0, 30), ("flchicken1", -40.0, -10.0, 200), ("flchicken2", 22.0, 30.0, 90),
                 ("flchicken3", 30.0, -10.0, 140), ("flchicken4", -12.0, -40.0, 250)]
FREE_FOOD = [("Carrot", "carrot", -26.0, 8.0), ("Apple", "apple", -14.0, 58.0), ("Berries", "berries", -80.0, 30.0),
             ("Carrot", "carrot", 48.0, 74.0), ("Berries", "berries", 24.0, -18.0), ("Apple", "apple", -70.0, -70.0),
             ("Water", None, 61.0, 40.5), ("Water", None, 58.0, 92.0)]


def free_level():
    # Dens to clear, chickens to hunt, food and water that grow back: counted on screen, the best kept.
    dens = []
    for name, id, x, z, guards in FREE_DENS:
        dens.append(den(name, id, x, z, [(f"{id}guard{i}", gx, gz) for i, (gx, gz) in enumerate(guards)]))
    chickens = [chicken(i, x, z, yaw) for i, x, z, yaw in FREE_CHICKENS]
    food = [food_spot(f"FreeFood{i}", f"flfood{i}", model, x, z) for i, (_, model, x, z) in enumerate(FREE_FOOD)]
    # As wide as the hint box, clear of the pause row.
    tally = obj("TallyCanvas", [{"type": "Canvas", "fields": {"sortingOrder": 4}}], [
        obj("Tally", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, HUD_ROW + 4), size=HINT_SIZE[:1] + (52,)),
                      image([0, 0, 0, 0.35], "panel", sliced=True, raycast=False),
                      outlined(text("", 28, CREAM, bold=True))], id="freeTally")], id="freeTallyCanvas", active=False)
    roam = {"type": "FreeRoam", "fields": {"Dens": [d[1] for d in FREE_DENS], "Chickens": [c[0] for c in FREE_CHICKENS],
                                           "Food": [f"flfood{i}" for i in range(len(FREE_FOOD))],
                                           "TallyText": "freeTally"}}
    # Counted by the quest with one more than can die, so only the dens end free play.
    never = obj("Unbeaten", id="freeUnbeaten")
    finds, finder = free_finds()
    return dens + chickens + food + [tally, never] + finds, roam, finder


# Free roam's regions as the rabbit enters them (name, centre, radius), with five finds round each
# (ring radius, first angle): the same five kinds everywhere, a golden carrot, an egg, a mushroom, a rare flower
# and an old nest. Each find is named by its store key (the list in src/level/PrefKeys.h).
FIND_KINDS = [("carrot", "carrot"), ("egg", "egg"), ("mushroom", "mushroom"), ("flower", "flowers"), ("nest", "nest")]
FIND_REGIONS = [("clearing", "Burrow Clearing", jw.CLEARING, 24, 9.5, 60),
                ("meadow", "The Meadow", jw.MEADOW, 40, 16.0, 10),
                ("pond", "The Pond", jw.POND, 30, jw.POND_RADIUS + 4.5, 200),
                ("hills", "The Rocky Hills", jw.HILLS, 50, 30.0, 215),
                ("forest", "The Dense Forest", jw.FOREST, 50, 14.0, 40),
                ("farm", "The Farm", jw.FARM, 34, 11.0, 15)]


def find_spots():
    spots = []
    for key, _, (cx, cz), _, ring, first in FIND_REGIONS:
        for i, (kind, model) in enumerate(FIND_KINDS):
            a = math.radians(first + i * 72)
            if key == "hills":  # along the first terrace on the side towards the clearing, either side of the cave
                a = math.radians(first + (0, 30, 60, 135, 165)[i])
            x, z = cx + math.sin(a) * ring, cz + math.cos(a) * ring
            spots.append((f"found_{key}_{kind}", model, x, z))
    return spots


def free_finds():
    finds = []
    for key, model, x, z in find_spots():
        sparkle = obj("Sparkle", [{"type": "ParticleSystem", "fields": {
            "emissionRate": 3, "startLifetime": 1.0, "startSpeed": 0.4, "startSize": 0.12, "gravity": -0.05,
            "direction": [0, 1, 0], "spreadAngle": 40, "radius": 0.35, "additive": True, "seed": len(finds) + 1,
            "maxParticles": 6, "startColor": [1.0, 0.85, 0.3, 0.9]}}], position=[0, 0.3, 0])
        shown = obj("Model", [{"type": "Model", "fields": {"model": model}}], scale=[1.3, 1.3, 1.3])
        finds.append(obj(key, [], [shown, sparkle], id=key, position=[x, ground(x, z) + 0.05, z]))
    # Big and bold under the tally, clear of the map and the pause row, for a few seconds.
    canvas = obj("RegionCanvas", [{"type": "Canvas", "fields": {"sortingOrder": 4}}], [
        obj("RegionName", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, HUD_ROW + 4 + 52 + 14), size=(600, 60)),
                           outlined(text("", 44, CREAM, bold=True))], id="regionName")])
    component = {"type": "FreeFinds", "fields": {
        "Player": "player", "Finds": [f[0] for f in find_spots()], "RegionText": "regionName",
        "Regions": [{"Name": name, "Centre": list(c), "Radius": r} for _, name, c, r, _, _ in FIND_REGIONS]}}
    return finds + [canvas], component


def free_quest():
    return ([c[0] for c in FREE_CHICKENS] + [f"{id}guard{i}" for _, id, _, _, g in FREE_DENS for i in range(len(g))]
            + ["freeUnbeaten"])


LEVEL_CONTENT = {0: level0, 1: level1, 2: level2, 3: level3, 4: level4, 5: level5, 6: level6, 7: level7, 8: level8,
                 9: level9, 10: level10, 11: level11, 12: level12, 13: level13, 14: level14}
# Level 8's second entry is the one that joins when one death is left. The free level counts every
# chicken and one more, so a hunt there never ends free play.
QUESTS = {1: ["l1scorpion0", "l1scorpion1", "l1scorpion2"], 3: ["l3scorpion0", "l3scorpion1", "l3scorpion2"],
          6: [f"l6scorpion{i}" for i in range(3)], 8: [f"l8scorpion{i}" for i in range(3)],
          9: [f"l9scorpion{i}" for i in range(5)], 12: [c[0] for c in CHICKENS],
          14: [f"l14scorpion{i}" for i in range(4)], 15: free_quest()}


# ---------------------------------------------------------------- the player

def player():
    models = [
        obj("RabbitModel", [{"type": "Model", "fields": {"model": "rabbit"}},
                            {"type": "Animation", "fields": {"clip": "idle"}},
                            {"type": "MeshRenderer", "fields": {"model": "rabbit", "material": "duck"}}],
            [obj("CarriedFood", [{"type": "Model", "fields": {"model": "carrot"}}], id="carried", active=False,
                 position=[0, 0.2, 0.32], rotation=[0, 90, 0])],
            id="playerModel", scale=PLAYER_SCALE),
        # The first kid, nearly grown, in the levels where the player steers it.
        obj("KidModel", [{"type": "Model", "fields": {"model": KID_STAGES["nearly grown"][0]}},
                         {"type": "Animation", "fields": {"clip": "idle"}},
                         {"type": "MeshRenderer", "fields": {"model": KID_STAGES["nearly grown"][0],
                                                             "material": "duck"}}],
            [obj("KidCarriedFood", [{"type": "Model", "fields": {"model": "apple"}}], id="kidCarried", active=False,
                 position=[0, 0.09, 0.19], scale=0.5)],
            id="kidModel", active=False, scale=PLAYER_SCALE * 1.6),
    ]
    success_cam = obj("SuccessCamera", [{"type": "Camera", "fields": {"fieldOfView": 50, "depth": 2}}],
                      active=False, position=[0, 1.3, 3.2], rotation=[14, 180, 0])
    indicator = obj("PlayerCanvas", [{"type": "Canvas", "fields": {"worldSpace": True, "worldSize": [0.9, 0.2]}},
                                     rect(size=(90, 20))],
                    [obj("Indicator", [fill_rect(), image([0, 0, 0, 0.5], raycast=False)],
                         [obj("IndicatorFill", [fill_rect(), image(WHITE, raycast=False, filled=True, fill=1.0)])])],
                    id="playerCanvas", active=False, position=[0, 1.6, 0])
    sp, yaw = FREE_START
    return obj("Player", [
        {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.0, "center": [0, 0.5, 0],
                                                   "stepOffset": 0.3, "slopeLimit": 50}},
        {"type": "PlayerMove", "fields": {"speed": 6.0, "jumpSpeed": 8.0, "gravity": 20.0}},
        # The animation choice before the input controller: the walk clip wins when backing up.
        {"type": "PlayerAnimationC", "fields": {"mainModel": "playerModel", "idle": "idle", "walk": "walk",
                                                "run": "run", "jump": "jump", "die": "die", "attack": "attack"}},
        {"type": "PlayerInputControllerC", "fields": {"mainModel": "playerModel"}},
        {"type": "PlayerController", "fields": {"GameManage": GM}},
        {"type": "AttackBehaviour", "fields": {"hitRange": 1, "attackwait": 0.6, "attackDamage": 25,
                                               "Attacksound": "bite", "raypoint": "mouth"}},
        {"type": "PlayerSounds", "fields": {"HurtSound": "hurt", "AttackSound": "bite"}},
        {"type": "PlayerHealthBehaviour", "fields": {"health": 100, "MaxHealth": 100, "GM": GM,
                                                     "HealthBar": "healthFill", "HurtImage": "hurtImage",
                                                     "HurtBorder": "hurtBorder",
                                                     "HurtSound": "hurt", "DeathBody": "prefabs/rabbit_dead.json"}},
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
        {"type": "FallRecovery", "fields": {"GM": GM}},
        family_member(0),
    ], [success_cam, indicator] + models + [
        # Where the bite's sweep starts.
        obj("Mouth", id="mouth", position=[0, 0.5, 0.4])], id="player", tag="Player",
        position=[sp[0], ground(*sp) + 0.05, sp[1]], rotation=[0, yaw, 0])


def mate():
    return obj("Mate", [{"type": "Model", "fields": {"model": "rabbit"}},
                        {"type": "Animation", "fields": {"clip": "idle"}},
                        {"type": "MeshRenderer", "fields": {"model": "rabbit", "material": "mate"}},
                        # The capsule is in the scaled object's space: centre 0.27 is half a metre up.
                        {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.0,
                                                                   "center": [0, 0.27, 0]}},
                        {"type": "EnemyMove"},
                        {"type": "AudioSource", "fields": {"playOnAwake": False}},
                        {"type": "EnemyAnimations", "fields": {"mainModel": "mate", "idle": "idle", "walk": "walk",
                                                               "run": "run", "jump": "jump", "die": "die",
                                                               "attack": "attack"}},
                        {"type": "PlayerFollow", "fields": {"Player": "player", "mainModel": "mate", "MoveSpeed": 6,
                                                            "MinDist": 2}},
                        {"type": "PlayerHealthBehaviour", "fields": {"health": 100, "MaxHealth": 100, "GM": GM,
                                                                     "HurtSound": "hurt",
                                                                     "DeathBody": "prefabs/rabbit_dead.json",
                                                                     "HealthBar": "mateBarFill",
                                                                     "HealthBarRoot": "mateBar",
                                                                     "DeathMessage": "Your mate was killed"}},
                        family_member(1, "mateName")],
               [health_bar("mateBar", 0.7), name_tag("mateName", 0.8)], id="mate", active=False, position=[2, 0, 2], scale=PLAYER_SCALE * 0.92, tag="Ally")


# ---------------------------------------------------------------- cameras and flights

FLIGHT_SECONDS = 7.0  # the flight glides at 2 m/s: it lands behind the spawn half a second before the panel
FREE_START = ((3.0, 6.0), facing((3, 6), jw.BIG_TREE))  # free play starts where the scene puts the rabbit


def flight(spawn, yaw, seconds=FLIGHT_SECONDS):
    """From high behind the spawn down to the play camera's place behind the rabbit, looking where it will go."""
    sx, sz = spawn
    rad = math.radians(yaw)
    fx, fz = math.sin(rad), math.cos(rad)
    glide = 2.0 * (seconds - 0.5)
    back = 5.5  # the follow camera's distance
    tx, tz = sx - fx * back, sz - fz * back
    ox, oz = sx - fx * (back + glide), sz - fz * (back + glide)
    # Above every bit of ground on the way.
    clear = max(ground(tx + (ox - tx) * t / 8, tz + (oz - tz) * t / 8) for t in range(9))
    target = (tx, max(ground(sx, sz), clear) + 2.8, tz)
    start = (ox, max(target[1] + glide * 0.45, clear + 4.0), oz)
    # Facing the spawn's way, pitched down at a point ahead of the rabbit.
    ahead = (sx + fx * 6, ground(sx + fx * 6, sz + fz * 6) + 1.0, sz + fz * 6)
    pitch = math.degrees(math.atan2(start[1] - ahead[1], math.hypot(ahead[0] - start[0], ahead[2] - start[2])))
    return start, target, pitch


def flights():
    points, records = [], []
    for i in range(16):
        (sx, sz), yaw = SPAWNS[i] if i < 15 else FREE_START
        start, target, pitch = flight((sx, sz), yaw)
        points.append(obj(f"FlightStart{i}", id=f"fs{i}", position=list(start), rotation=[pitch, yaw, 0]))
        points.append(obj(f"FlightTarget{i}", id=f"ft{i}", position=list(target)))
        records.append({"StartPoint": f"fs{i}", "TargetPoint": f"ft{i}", "TimeOfScene": FLIGHT_SECONDS})
    return obj("Flights", [], points), records


def cameras():
    main = obj("Main Camera", [
        {"type": "Camera", "fields": {"fieldOfView": 60, "farClipPlane": 220}},
        {"type": "FollowCamera", "fields": {"target": "player", "distance": 5.5, "minDistance": 3, "maxDistance": 9,
                                            "targetHeight": 1.1, "minVerticalAngle": -5, "maxVerticalAngle": 55,
                                            # Nose to tail, the rabbit reaches about this far from its middle.
                                            "bodyRadius": 0.6}}],
        # Looking down a little more than level, so a follower two metres behind doesn't hide the rabbit.
        id="mainCam", tag="MainCamera", position=[0, 3, -6], rotation=[22, 35, 0])
    cut = obj("CutSceneCamera", [{"type": "Camera", "fields": {"fieldOfView": 55, "depth": 1}}], id="cutCam",
              active=False)
    # Free play's intro: the jungle from above the clearing for five seconds, then the opening flight (once);
    # the swap after it shows the free tally.
    intro = obj("IntroCamera", [{"type": "Camera", "fields": {"fieldOfView": 60, "depth": 3}}],
                [obj("IntroEnd", [{"type": "LastCamera", "fields": {"Gm": GM}}]),
                 obj("IntroSwap", [{"type": "FirstSceneCameraOnOf", "fields": {
                     "OnObject": "freeTallyCanvas", "OffObject": "introCam", "OffTime": 5.2}}])],
                id="introCam", active=False, position=[20, 14, -18], rotation=[16, facing((20, -18), (-30, 40)), 0])
    return [main, cut, intro]


# ---------------------------------------------------------------- UI

def labelled(button, id, words, width=ROW_STEP - 8, lines=1, shift=0, pad=None):
    """An icon button with what it does under it while keys or a pad are in hand; on touch the picture
    alone (a thumb covers a label, and the screen is small)."""
    label = obj(button["name"] + "Label", [rect((0.5, 1), pivot=(0.5, 0), pos=(shift, 4),
                                                                size=(width, 36 * lines)),
                                           outlined(text("", 28, CREAM, bold=True)),
                                           {"type": "DeviceWording", "fields": {"text": id, "keys": words,
                                                                                "pad": pad or words, "touch": ""}}],
                id=id)
    button.setdefault("children", []).append(label)
    return button


def action_prompt():
    """What to press, over the offered food: a screen label that ActionPrompt moves to the food each frame,
    under the action button; its words follow the device in hand."""
    label = obj("PromptLabel", [rect((0, 0), pivot=(0, 0), size=(440, 58)),
                                image([0, 0, 0, 0.55], "panel", sliced=True, raycast=False)],
                [obj("PromptText", [fill_rect(), outlined(text("Press E to eat", 28, CREAM, bold=True))],
                     id="actionPromptText")],
                id="actionPromptLabel")
    return obj("ActionPrompt", [{"type": "ActionPrompt", "fields": {"label": "actionPromptLabel",
                                                                    "text": "actionPromptText"}}],
               [label], id="actionPrompt", active=False)


FINGER_ONLY = {"type": "FingerOnly"}


def touch_layout():
    """The player's touch layout over the thumb controls: left-handed mirrors them all (the stick's area and
    ring to the right, the buttons and the orange action button to the left, the look pad with them)."""
    return {"type": "TouchLayout", "fields": {
        "mirrored": ["joystick", "jumpButton", "sprintButton", "attackButton", "eatButton", "actionButton",
                     "trackPad"],
        "stick": "joystick"}}


def hud():
    """The in-game buttons canvas (ButonsCanvas) and the controls beside it."""
    buttons = obj("GameButtons", [{"type": "Canvas", "fields": {"sortingOrder": 2}}], [
        # Below the banner's strip even where the banner is largest for the screen (640 x 360), spaced for
        # the labels under them.
        # With keys or a pad in hand the pause button says which key opens it; the held mouse can't press
        # it, nor the settings and skip buttons, which only a finger sees (the pause panel leads to both).
        labelled(icon_button("PauseButton", "icon_pause", [gm_op("Pause")], (1, 0), (-60, HUD_ROW + TOUCH / 2),
                             size=TOUCH), "pauseLabel", "Pause\nEsc", width=104, lines=2, shift=4,
                 pad="Pause\nBack"),
        icon_button("SettingsButton", "icon_settings", [gm_op("ShowSetting")], (1, 0),
                    (-60 - ROW_STEP, HUD_ROW + TOUCH / 2), size=TOUCH, extra=[FINGER_ONLY]),
        # Shown by the game only once the level was lost before or has been played a while.
        icon_button("SkipButton", "icon_skip", [gm_op("SkipWindow")], (1, 0),
                    (-60 - 2 * ROW_STEP, HUD_ROW + TOUCH / 2), size=TOUCH, id="skipButton", active=False,
                    extra=[FINGER_ONLY]),
        icon_button("AttackButton", "icon_attack", None, (1, 1), (-90, -230), size=104,
                    extra=[{"type": "TouchButton", "fields": {"buttonName": "Fire1"}}], id="attackButton"),
        icon_button("EatButton", "icon_eat", None, (1, 1), (-220, -130), size=96,
                    extra=[{"type": "TouchButton", "fields": {"buttonName": "Eating"}}], id="eatButton"),
        action_prompt(),
        # At the right edge, between the pause row and the bite button: offered food lies within a few metres
        # of the rabbit, which the camera keeps in the middle, so it shows low or near the middle but never
        # here, whichever way the camera turns; at the bottom middle the food between camera and rabbit hid
        # under it.
        icon_button("ActionButton", "icon_eat", [], (1, 0.5), (-90, -36), size=130, color=(0.95, 0.65, 0.15, 0.95),
                    id="actionButton", active=False, disc="button_disc"),
        # Beside the health bar, clear of the banner at the top right and of the line of text under them.
        obj("Timer", [rect((0, 0), pivot=(0, 0), pos=(540, 26), size=(96, 52)),
                      outlined(text("", 40, CREAM, bold=True, align=0))],
            id="timerText"),
    ], id="buttonsCanvas")
    # The stick takes a thumb anywhere on the lower left, clear of the map above; its ring rests at the
    # bottom left until a thumb lands.
    joystick = obj("Joystick", [rect((0, 0.3), (0.42, 1), size=(0, 0)), image([1, 1, 1, 0]),
                                {"type": "Joystick", "fields": {"radius": 90, "deadZone": 0.15, "floating": True,
                                                                "base": "stickBase", "knob": "knob"}}],
                   [obj("Base", [rect((0, 1), pos=(170, -170), size=(230, 230)),
                                 image([1, 1, 1, 0.8], "joystick_base", raycast=False)],
                        [obj("Knob", [rect(size=(110, 110)),
                                      image([1, 1, 1, 0.95], "joystick_knob", raycast=False)], id="knob")],
                        id="stickBase")], id="joystick")
    jump = icon_button("JumpButton", "icon_jump", None, (1, 1), (-90, -90), size=110,
                       extra=[{"type": "TouchButton", "fields": {"buttonName": "Jump"}}], id="jumpButton")
    sprint = icon_button("SprintButton", "icon_sprint", None, (1, 1), (-230, -260), size=96,
                         extra=[{"type": "TouchButton", "fields": {"buttonName": "Sprint"}}], id="sprintButton")
    controls = obj("Controls", [{"type": "Canvas", "fields": {"sortingOrder": 3}}, touch_layout()],
                   [joystick, jump, sprint], id="controlsCanvas")
    look = obj("LookCanvas", [{"type": "Canvas", "fields": {"sortingOrder": 1}}], [
        obj("TrackPad", [rect((0.35, 0), (1, 1), size=(0, 0)), image([1, 1, 1, 0]),
                         {"type": "TouchPad", "fields": {"sensitivity": 0.12}}], id="trackPad")], id="rccCanvas")
    minimap = obj("MiniMap", [rect((0, 0), pivot=(0, 0), pos=(-240, 20), size=(200, 200)),
                              image([0.2, 0.32, 0.18, 1], "panel", sliced=True, raycast=False),
                              {"type": "Animator", "fields": {
                                  "states": [{"name": "Hidden", "clip": "hide"}, {"name": "Shown", "clip": "show"}],
                                  "transitions": [{"to": "Shown", "parameter": "mapshow", "value": True},
                                                  {"to": "Hidden", "parameter": "mapshow", "value": False}],
                                  "parameters": [{"name": "mapshow", "value": False}], "defaultState": "Hidden",
                                  "clips": [{"name": "hide", "times": [0], "positions": [[-240, 20, 0]]},
                                            {"name": "show", "times": [0, 0.6],
                                             "positions": [[-240, 20, 0], [20, 20, 0]]}]}}],
                     [map_ground()],
                     id="miniMap")
    health = obj("HealthBar", [rect((0, 0), pivot=(0, 0), pos=(250, 26), size=(280, 48)),
                               image([1, 1, 1, 1], "loading_frame", sliced=True, raycast=False)], [
        obj("HealthFill", [rect((0, 0), (1, 1), size=(-24, -20)),
                           image([0.85, 0.2, 0.2, 1], filled=True, fill=1.0, raycast=False)], id="healthFill"),
        # The number on the bar: white on its red and on its dark empty part alike.
        obj("HealthNumber", [fill_rect(), outlined(text("100", 28, WHITE, bold=True)),
                             {"type": "BarNumber", "fields": {"bar": "healthFill", "text": "healthNumber",
                                                              "full": 100}}], id="healthNumber"),
        # The heart over the bar's left end, a little larger than the bar is high.
        obj("HealthHeart", [rect((0, 0.5), pos=(-4, 0), size=(60, 60)),
                            image([1, 1, 1, 1], "icon_heart", raycast=False)]),
    ], id="healthBar", active=False)
    status = obj("Status", [{"type": "Canvas", "fields": {"sortingOrder": 4}}], [minimap, health], id="statusCanvas")
    return [buttons, controls, look, status, captions()]


# The caption lines: bottom middle, just above the place the hint box takes at the bottom (ControlHints'
# bottomGap plus its height), between the stick's ring and the buttons at the bottom right, and the three
# together below the middle third of a phone held sideways.
CAPTION_SIZE = (620, 32)
CAPTION_BOTTOM = 24 + HINT_SIZE[1] + 2


def captions():
    """Captions of the sounds that matter, newest at the bottom; empty and hidden until one is heard."""
    lines = []
    for i in range(3):
        y = -(CAPTION_BOTTOM + (2 - i) * CAPTION_SIZE[1])
        lines.append(obj(f"CaptionLine{i}", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, y), size=CAPTION_SIZE),
                                             outlined(text("", 28, CREAM, bold=True))],
                         id=f"captionLine{i}", active=False))
    return obj("Captions", [{"type": "Canvas", "fields": {"sortingOrder": 4}},
                            {"type": "Captions", "fields": {"lines": [f"captionLine{i}" for i in range(3)]}}],
               lines, id="captionCanvas")


def hurt_border():
    """What a hit shows under reduced motion: a plain red frame round the view, the middle left clear."""
    w = 14
    sides = [((0, 0), (1, 0), (0.5, 0), (0, w)), ((0, 1), (1, 1), (0.5, 1), (0, w)),
             ((0, 0), (0, 1), (0, 0.5), (w, 0)), ((1, 0), (1, 1), (1, 0.5), (w, 0))]
    return obj("HurtBorder", [fill_rect(), image([0, 0, 0, 0], raycast=False)],
               [obj(f"Side{i}", [rect(lo, hi, pivot=pv, size=size), image([0.8, 0, 0, 0.85], raycast=False)])
                for i, (lo, hi, pv, size) in enumerate(sides)], id="hurtBorder", active=False)


MAP_METRES = 90  # across the minimap, centred on the player
MAP_RIM = 9  # the frame's width round the ground


def map_ground():
    """The ground under the marks: a turning window onto the jungle from above (tools/scenes/map_ground.py),
    inside the frame; the marks lie on it, so an edge mark stays on the ground, clear of the frame."""
    import map_ground as mg
    return obj("MapGround", [rect((0, 0), (1, 1), size=(-2 * MAP_RIM, -2 * MAP_RIM)),
                             image([1, 1, 1, 1], "map_ground", raycast=False),
                             {"type": "MapGround", "fields": {"centreOn": "player", "worldSize": MAP_METRES,
                                                              "pictureMetres": mg.PICTURE_METRES}}],
               map_marks(), id="mapGround")


def map_marks():
    """Family (hearts), enemies (warning triangles) and the chickens to catch (diamonds) under the goal's star,
    the player's dot and arrow on top: each kind its own shape, not its colour alone."""
    def mark(name, size, sprite, fields):
        return obj(name, [rect(size=(size, size)), image([1, 1, 1, 1], sprite, raycast=False),
                          {"type": "MapMarker", "fields": {"centreOn": "player", "worldSize": MAP_METRES, **fields}}])
    # As many as a level has at once: the mate and two kids, five scorpions.
    family = [mark(f"FamilyMark{i}", 18, "map_family", {"followTag": "Ally", "rank": i, "edge": True})
              for i in range(3)]
    enemies = [mark(f"EnemyMark{i}", 16, "map_enemy", {"followTag": "Enemy", "nameLacks": "chicken", "rank": i,
                                                       "edge": True})
               for i in range(5)]
    prey = [mark(f"PreyMark{i}", 16, "map_prey", {"followTag": "Enemy", "nameHas": "chicken", "rank": i,
                                                  "edge": True})
            for i in range(5)]
    goal = mark("Objective", 24, "star_filled", {"followTag": "Checkpoint", "edge": True})
    dot = mark("PlayerDot", 12, "button_round", {"follow": "player"})
    arrow = mark("PlayerHeading", 18, "map_arrow_00", {"follow": "player", "heading": 11,
                                                       "headingSprite": "map_arrow"})
    return family + enemies + prey + found_marks(mark) + [goal, dot, arrow]


def found_marks(mark):
    """Free roam's finds once found: gold coins on the map, as many as stand round the rabbit at once."""
    return [mark(f"FoundMark{i}", 12, "coin", {"followTag": "Found", "rank": i}) for i in range(8)]


def rating_dialog():
    """Offered after levels 4, 9 and 14 until the player has rated the game."""
    def rate_op(op, arg=None):
        return binding("rateBox", "RateUs", op, arg)
    stars = []
    for i in range(5):
        stars.append(obj(f"Star{i + 1}", [rect((0.5, 0.5), pos=((i - 2) * (TOUCH + GAP), -10), size=(TOUCH, TOUCH)),
                                           image(WHITE, "star_empty"),
                                           {"type": "Button", "fields": {"onClick": [rate_op("PickStar", i + 1)]}}],
                         [obj(f"Star{i + 1}Mark", [fill_rect(), image(WHITE, "star_filled", raycast=False)],
                              id=f"starMark{i}", active=False)]))
    star_panel = obj("StarPanel", [fill_rect()], stars + [
        button("RateSubmit", "Submit", [rate_op("SubmitRating")], (0.5, 1), (130, -60), id="rateSubmit"),
        button("RateLater", "Later", [rate_op("Later")], (0.5, 1), (-130, -60), color=BARK)], id="starPanel")
    feedback = obj("FeedbackPanel", [fill_rect()], [
        obj("Thanks", [rect((0.5, 0.5), pos=(0, -20), size=(560, 80)), text("Thank you for rating!", 34, INK)]),
        button("RateDone", "OK", [rate_op("RatingDone")], (0.5, 1), (0, -60), id="rateDone")], id="feedbackPanel",
        active=False)
    card = obj("RateCard", [rect(size=(640, 400)), image(CREAM, "panel", sliced=True)], [
        obj("RateTitle", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 26), size=(560, 64)),
                          text("Enjoying Burrowtide?", 38, BARK, bold=True)]),
        star_panel, feedback])
    return obj("RateBox", [
        fill_rect(), image(DIM),
        {"type": "RateUs", "fields": {"Submit_Btn": "rateSubmit", "Stars": [f"starMark{i}" for i in range(5)],
                                      "star_Panel": "starPanel", "feedback_Panel": "feedbackPanel", "GM": GM}},
        {"type": "Animator", "fields": {
            "states": [{"name": "Waiting", "clip": "still"}, {"name": "StopRateUs", "clip": "still"}],
            "defaultState": "Waiting", "clips": [{"name": "still", "times": [0], "positions": [[0, 0, 0]]}]}},
        panel_marker(["rateSubmit", "rateDone"])],
        [card], id="rateBox", active=False)


# Every in-level card's button row: along the bottom edge, Home first on the left, each button this size.
ROW_BUTTON = (220, TOUCH)
ROW_Y = -60
BODY_FONT = 30


def row(*buttons):
    """Lays `buttons` (name, label, bindings, extra keywords) side by side along a card's bottom edge, centred."""
    step = ROW_BUTTON[0] + GAP
    out = []
    for i, (name, label, bindings, kw) in enumerate(buttons):
        x = (i - (len(buttons) - 1) / 2) * step
        out.append(button(name, label, bindings, (0.5, 1), (x, ROW_Y), size=ROW_BUTTON, **kw))
    return out


def home(name):
    return (name, "Home", [gm_op("Home")], {"color": BARK})


def card(name, id, title, children, *, body=None, body_height=60, width=720, height=320, default=None):
    """An in-level card: the title, its body text centred under it, the button row at the bottom."""
    p = panel(name, id, title, children, width=width, height=height, body=body, body_height=body_height,
              default=default)
    for c in p["children"][0]["children"]:
        if c["name"] == name + "Body":
            c["components"][1]["fields"]["fontSize"] = BODY_FONT
    return p


def panels(cut_records):
    # Two lines of the longest task at their size; typed from the top, so the lines never move as they come.
    info = panel("InfoBox", "infoBox", "Your task", [
        obj("InfoText", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 104), size=(640, 96)), text("", 32, INK, 1, 0),
                         {"type": "T_Text", "fields": {"MyText": "infoText", "clip": "type", "Gm": GM}},
                         {"type": "AudioSource", "fields": {"playOnAwake": False}}], id="infoText"),
        button("InfoOK", "OK", [gm_op("InfoOK")], (0.5, 1), (0, ROW_Y), size=ROW_BUTTON, id="infoOk"),
    ] + objective_rows(), height=320 + OBJECTIVE_ROWS_HEIGHT)
    # Over the bottom row, the way to the settings and (while offered) the skip: the game centres Settings
    # when it is alone.
    step = ROW_BUTTON[0] + GAP
    pause = card("PauseBox", "pauseBox", "Paused", row(
        home("PauseHome"),
        ("PauseRestart", "Restart", [gm_op("Restart")], {"color": BARK}),
        ("Resume", "Resume", [gm_op("Resume")], {"id": "resumeButton"})) + [
        button("PauseSettings", "Settings", [gm_op("SettingsFromPause")], (0.5, 1), (-step / 2, ROW_Y - TOUCH - GAP),
               size=ROW_BUTTON, color=BARK, id="pauseSettings"),
        button("PauseSkip", "Skip level", [gm_op("SkipFromPause")], (0.5, 1), (step / 2, ROW_Y - TOUCH - GAP),
               size=ROW_BUTTON, color=BARK, id="pauseSkip", active=False)],
        body="The jungle waits for you.", width=760, height=320 + TOUCH + GAP, default=["resumeButton"])
    settings = settings_panel("SettingBox", "settingBox", "settingBox", "Setting_managment", "ConfirmSetting",
                              "confirmSetting", [gm_op("ConfirmSetting")])
    # The music it switches is the menu's, which survives into this scene.
    settings["components"].append({"type": "Setting_managment", "fields": {
        "Music_b": "musicButton", "Sounds_b": "soundButton", "mainscene": True, **LOOK_TEXTS}})
    # The coin and the amount are one figure, centred together: the coin, then the words from its right edge.
    coin, reward_width = 64, 200
    reward = obj("Reward", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 160), size=(reward_width, coin))],
                 [obj("RewardCoin", [rect((0, 0.5), pivot=(0, 0.5), size=(coin, coin)),
                                     image(WHITE, "coin", raycast=False)]),
                  obj("RewardText", [rect((0, 0.5), pivot=(0, 0.5), pos=(coin + 14, 0),
                                          size=(reward_width - coin - 14, coin)),
                                     text("+200", 44, BARK, align=0, bold=True)], id="rewardText")])
    success = card("SuccessBox", "successBox", "Well done!", [reward] + row(
        home("SuccessHome"),
        ("SuccessReplay", "Replay", [gm_op("SuccessRestart")], {"color": BARK}),
        ("SuccessNext", "Next", [gm_op("SuccessNext")], {"id": "successNext"})),
        body="The family is proud of you.", width=760, height=360 + SUCCESS_STARS_HEIGHT, default=["successNext"])
    success["children"][0]["children"].append(success_stars())
    failed = card("FailedBox", "failedBox", "Oh no!", row(
        home("FailedHome"),
        ("FailedRestart", "Try again", [gm_op("Restart")], {"id": "failedRestart"})),
        body="Your rabbit could not make it.", body_height=80, height=340, default=["failedRestart"])
    # Yes plays the rewarded ad; only an ad watched to its end passes the level.
    skip = card("SkipBox", "skipBox", "Skip level", row(
        ("SkipYes", "Yes", [gm_op("SkipYes")], {}),
        ("SkipNo", "No", [gm_op("SkipNO")], {"color": BARK})),
        body="Watch an ad to skip this level?", body_height=70, width=640, height=310)
    mode = card("ModeBox", "modeBox", "Free mode is open!", row(
        home("ModeHome"),
        ("PlayFree", "Play free", [gm_op("Freemode")], {"id": "playFree"})),
        body="You raised a family. Roam the jungle as long as you like.", body_height=90, height=330,
        default=["playFree"])
    rate = rating_dialog()
    video = card("VideoNotAvailable", "videoPopup", "No video right now", row(
        ("VideoClose", "OK", [gm_op("NotAvilableOff")], {})), width=600, height=300,
        body="Please try again later.", body_height=70)
    fade = obj("FadeImage", [fill_rect(), image([0, 0, 0, 1], raycast=False)], id="fadeImage", active=False)
    hurt = obj("HurtImage", [fill_rect(), image([0.8, 0, 0, 0.3], raycast=False)], id="hurtImage", active=False)
    # Under the success and mode cards, clear of them on a phone held sideways; the one picture it shows is
    # the logo, so it carries the logo's name.
    banner = logo("PromoBanner", (0.5, 1), pivot=(0.5, 1), pos=(0, -14), width=180)
    banner["components"] = [banner["components"][0], image(WHITE, "logo"),
                            {"type": "Button", "fields": {"onClick": [binding("bannerImage", "SuccessBanner",
                                                                              "BannerLink")]}},
                            {"type": "SuccessBanner", "fields": {"BannerImage": "bannerImage",
                                                                 "BannerSprites": ["logo"],
                                                                 "Bannerurl": ["com.pellwick.burrowtide"]}}]
    banner.update({"id": "bannerImage", "active": False})
    canvas = obj("Panels", [{"type": "Canvas", "fields": {"sortingOrder": 6}}],
                 [hurt, hurt_border(), info, pause, settings, success, failed, skip, mode, rate, video,
                  naming_card("NamingBox", "namingBox"), banner, fade])
    how_to = card("TutorialPanel", "tutorialPanel", "How to play", row(
        ("TutorialOK", "Got it", [gm_op("TutorialFun", 0)], {})), body=HOW_TO_PLAY["keys"], width=760,
        body_height=150, height=380)
    # Worded for the device in hand: no on-screen stick at a keyboard, no keys on a phone.
    how_to["children"][0]["children"][1]["components"][1]["id"] = "howToText"
    how_to["components"].append({"type": "DeviceWording", "fields": {"text": "howToText", **HOW_TO_PLAY}})
    tutorial = obj("TutorialCanvas", [{"type": "Canvas", "fields": {"sortingOrder": 7}}], [
        obj("TutorialA"), obj("TutorialB"), how_to], id="tutorialCanvas")
    return [canvas, tutorial]


HOW_TO_PLAY = {
    "keys": "Walk with W A S D or the arrow keys and look with the mouse. Space jumps, Left Shift sprints, "
            "E eats and a left click bites.",
    "pad": "Walk with the left stick and look with the right one. A jumps, B sprints, Y eats and X bites.",
    "touch": "Move with the stick, look with the right side of the screen. The buttons on the right jump, "
             "sprint, eat and bite.",
}


# ---------------------------------------------------------------- stars

# Each story level's par time: the novice bot's median time to win it (scripts/novice-table.sh 3, game seconds from
# the scene's start) x 1.3. The par is held against the time played, which leaves out the opening flight and the
# task panel: a little more room for a person than the bot had.
NOVICE_MEDIAN_SECONDS = [62, 70, 74, 69, 63, 58, 111, 63, 54, 74, 62, 62, 61, 61, 56]
PAR_SECONDS = [round(t * 1.3) for t in NOVICE_MEDIAN_SECONDS]
OBJECTIVE_ROW = 44
OBJECTIVE_ROWS_HEIGHT = 3 * OBJECTIVE_ROW + 8
OBJECTIVE_ROWS_TOP = 208  # under the task's two lines
SUCCESS_STAR = 64
SUCCESS_STARS_HEIGHT = SUCCESS_STAR + 12


def objective_rows():
    """The info panel's three objectives: a tick box and the words, the game fills both."""
    width, mark = 560, 36
    rows = []
    for i in range(3):
        y = OBJECTIVE_ROWS_TOP + i * OBJECTIVE_ROW
        rows.append(obj(f"Objective{i}", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, y), size=(width, OBJECTIVE_ROW - 4))], [
            obj(f"Objective{i}Mark", [rect((0, 0.5), pivot=(0, 0.5), size=(mark, mark)),
                                      image(WHITE, "tick_box_empty", raycast=False)], id=f"objectiveMark{i}"),
            obj(f"Objective{i}Text", [rect((0, 0), (1, 1), pivot=(0, 0.5), pos=(mark + 14, 0), size=(-(mark + 14), 0)),
                                      text("", 28, INK, align=0)], id=f"objectiveText{i}")]))
    return rows


def success_stars():
    """The success card's stars, under the coins: filled for each one this level has earned."""
    stars = [obj(f"SuccessStar{i}", [rect(pos=((i - 1) * (SUCCESS_STAR + 20), 0), size=(SUCCESS_STAR, SUCCESS_STAR)),
                                     image(WHITE, "star_empty", raycast=False)], id=f"successStar{i}")
             for i in range(3)]
    return obj("SuccessStars", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 232), size=(3 * SUCCESS_STAR + 40, SUCCESS_STAR))],
               stars)


def award_toast():
    """A new achievement's line for a few seconds, at the top of the view under the line of hints: clear of the
    minimap on the left and the pause row on the right, and of every control."""
    strip = obj("AwardToastStrip", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, HUD_ROW + HINT_SIZE[1] + 12),
                                         size=(520, 56)),
                                    image([0, 0, 0, 0.45], "button_rounded", sliced=True, raycast=False)], [
        obj("AwardToastIcon", [rect((0, 0.5), pivot=(0, 0.5), pos=(10, 0), size=(44, 44)),
                               image(WHITE, "trophy", raycast=False)]),
        obj("AwardToastText", [rect((0, 0), (1, 1), pivot=(0, 0.5), pos=(62, 0), size=(-72, 0)),
                               outlined(text("", 28, [0.95, 0.78, 0.3, 1], bold=True))], id="awardToastText")],
                id="awardToastStrip", active=False)
    return obj("AwardToast", [{"type": "Canvas", "fields": {"sortingOrder": 8}},
                              {"type": "AwardToast", "fields": {"Root": "awardToastStrip", "Title": "awardToastText"}}],
               [strip])


def journal_places():
    """The parts of the jungle the journal knows, the small ones first: the first that holds the rabbit is the
    one it is in."""
    def circle(key, xz, r):
        return {"Key": key, "X": xz[0], "Z": xz[1], "Radius": r}

    def box(key, b):
        x0, x1, z0, z1 = b
        return {"Key": key, "X": (x0 + x1) / 2, "Z": (z0 + z1) / 2, "HalfX": (x1 - x0) / 2, "HalfZ": (z1 - z0) / 2}
    places = [circle("home", jw.HOME, 7.0), circle("cave", jw.CAVE, 11.0), circle("arch", jw.ARCH, 10.0),
              circle("bigtree", jw.BIG_TREE, 10.0), circle("glade", jw.GLADE, 12.0),
              circle("pond", jw.POND, jw.POND_RADIUS + 5.0)]
    places += [circle("stream", p, 8.0) for p in jw.STREAM[:-1]]
    places += [circle("farm", jw.FARM, jw.FARM_RADIUS), circle("clearing", jw.CLEARING, 28.0),
               box("meadow", jw.MEADOW_BOX), box("forest", jw.FOREST_BOX), box("hills", jw.HILLS_BOX),
               box("farm", jw.FARM_BOX)]
    # Past the regions' boxes, up on the rim's slopes, on every side.
    edge, far = 150.0, jw.RIM_WALL
    places += [box("rim", b) for b in ((-far, far, edge, far), (-far, far, -far, -edge), (edge, far, -far, far),
                                       (-far, -edge, -far, far))]
    # And what lies between the regions is the jungle itself.
    places.append(box("jungle", (-edge, edge, -edge, edge)))
    return places


def journal_watch():
    return {"type": "JournalWatch", "fields": {"Places": journal_places()}}


def level_objectives():
    return {"type": "LevelObjectives", "fields": {
        "ParSeconds": PAR_SECONDS, "InfoRows": [f"objectiveText{i}" for i in range(3)],
        "InfoMarks": [f"objectiveMark{i}" for i in range(3)], "SuccessStars": [f"successStar{i}" for i in range(3)],
        "RewardText": "rewardText", "Ticked": "tick_box", "Unticked": "tick_box_empty", "StarOn": "star_filled",
        "StarOff": "star_empty"}}


def game_manager(cut_records):
    levels = [f"level{i}" for i in range(15)]
    spawns = [f"spawn{i}" for i in range(15)]
    return obj("GameManager", [
        {"type": "GameManager", "fields": {
            "Levels": levels, "Freelevel": "freeLevel", "PlayerSpawnPosition": spawns,
            "CfppButtons": ["jumpButton", "sprintButton"], "OnObjectStartLevl": ["l3attackers"],
            "OffObjectStartLevl": [],
            "Player": "player", "Mate": "mate", "Joystick": "joystick", "HealthBar": "healthBar",
            "MainCamera": "mainCam", "FirstCamCutScene": "introCam", "SuccessBox": "successBox",
            "Naming": "namingBox",
            "FailedBox": "failedBox", "PauseBox": "pauseBox", "PauseSettings": "pauseSettings", "PauseSkip": "pauseSkip", "SettingBox": "settingBox", "ModeBox": "modeBox",
            "SkipBox": "skipBox", "SkipButton": "skipButton", "RateBox": "rateBox", "InfoBox": "infoBox", "TutorialPanel": "tutorialPanel",
            "MiniMap": "miniMap",
            "FadeImage": "fadeImage", "VideoNotAvailPopup": "videoPopup", "BannerImage": "bannerImage",
            "RCCCanvas": "rccCanvas", "ButonsCanvas": "buttonsCanvas", "TimerText": "timerText",
            "HudCanvases": ["buttonsCanvas", "controlsCanvas", "statusCanvas", "freeTallyCanvas", "hintCanvas",
                            "l1hintCanvas"],
            "TutorialCanvas": "tutorialCanvas", "ButtonSound": "click", "CutSceneCam": "cutCam",
            "CutSceneNo": cut_records}},
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
        {"type": "CLProgress"},
        {"type": "PlayerActive", "fields": {"Player": ["player"], "PlayerModel": ["playerModel", "kidModel"],
                                            "SkinTextures": [f"skin{i}" for i in range(5)],
                                            "SkinKeys": ["duck1", "duck2", "duck3", "duck4", "duck5"],
                                            "SkinMaterial": "duck"}},
        {"type": "TriggerScript"},
        {"type": "QuestGame", "fields": {"QID": [{"Enemies": QUESTS.get(i, [])} for i in range(16)]}},
        {"type": "OutOfWorld"},
        level_objectives(),
        journal_watch(),
    ], id=GM)


# Each story level's hour and weather, to fit its story (and its picture in the level selection): the first
# morning at the burrow, the glade's mist, home at dusk, the moonlit night, the storm, the last fight at sunset.
LEVEL_SKY = {0: (6.8, "clear"), 1: (9.0, "clear"), 2: (12.0, "clear"), 3: (15.5, "mist"), 4: (17.8, "clear"),
             5: (7.5, "mist"), 6: (18.2, "clear"), 7: (13.0, "rain"), 8: (22.5, "clear"), 9: (16.5, "rain"),
             10: (11.5, "clear"), 11: (15.0, "mist"), 12: (12.5, "clear"), 13: (17.2, "clear"), 14: (18.0, "clear")}
FREE_START_HOUR = 8.0


def level_sky(hour, weather, running=False):
    return {"type": "LevelSky", "fields": {"Hour": hour, "Weather": weather, "Running": running}}


def level_roots():
    roots = []
    for i in range(15):
        content = LEVEL_CONTENT.get(i, lambda: [])()
        # Off in the scene: story mode switches on the one played, free mode none of them.
        roots.append(obj(f"Level{i}", [level_sky(*LEVEL_SKY[i])], content, id=f"level{i}", active=False))
    free, roam, finder = free_level()
    # Free roam runs the clock and turns the weather.
    roots.append(obj("FreeLevel", [roam, finder, level_sky(FREE_START_HOUR, "clear", True)], free, id="freeLevel",
                     active=False))
    spawns = []
    for i in range(15):
        (x, z), yaw = SPAWNS[i]
        spawns.append(obj(f"Spawn{i}", id=f"spawn{i}", position=[x, ground(x, z) + 0.05, z], rotation=[0, yaw, 0]))
    return [obj("Levels", [], roots), obj("SpawnPoints", [], spawns)]


def cave_passage():
    """The cave mouth takes the rabbit in (IntoCave) and a step inside takes it out again; each switches the
    other on, so walking out of the cave never lands back inside it."""
    yaw = jw.CAVE_YAW
    def point(name, id, xz, facing):
        x, z = xz
        return obj(name, id=id, position=[x, ground(x, z) + 0.05, z], rotation=[0, facing, 0])
    def gate(name, id, xz, to, off, on, active=True):
        # As wide as the mouth, which is 10 m across.
        x, z = xz
        return obj(name, [{"type": "IntoCave", "fields": {"GM": GM, "PosObject": to, "OffItems": off, "OnItems": on}},
                          {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [10.6, 3.0, 1.4],
                                                             "center": [0, 1.5, 0]}}],
                   id=id, active=active, position=[x, ground(x, z), z], rotation=[0, yaw, 0])
    back = (jw.CAVE[0] + math.sin(math.radians(yaw)) * 1.4, jw.CAVE[1] + math.cos(math.radians(yaw)) * 1.4)
    ix, iz = jw.CAVE_INSIDE
    glow = obj("CaveGlow", [{"type": "ParticleSystem", "fields": {
        "emissionRate": 12, "startLifetime": 2.0, "startSpeed": 0.3, "startSize": 0.3, "gravity": -0.1,
        "direction": [0, 1, 0], "spreadAngle": 60, "radius": 1.8, "additive": True, "seed": 321,
        "startColor": [1.0, 0.7, 0.35, 0.8]}}], id="caveGlow", active=False, position=[ix, ground(ix, iz) + 0.6, iz])
    return obj("CavePassage", [], [
        point("CaveInside", "caveIn", jw.CAVE_INSIDE, yaw + 180),
        point("CaveOutside", "caveOut", jw.CAVE_OUTSIDE, yaw),
        gate("CaveMouth", "caveMouth", jw.CAVE_MOUTH, "caveIn", ["caveMouth"], ["caveExit", "caveGlow"]),
        gate("CaveExit", "caveExit", back, "caveOut", ["caveExit", "caveGlow"], ["caveMouth"], active=False),
        glow])


def scene():
    flight_root, records = flights()
    objects = jw.world_objects()
    objects += [game_manager(records), player(), mate(), flight_root, cave_passage()] + cameras() + level_roots()
    objects += hud() + panels(records) + [award_toast()]
    return {"objects": objects}


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "MainScene.json")
    with open(out, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
