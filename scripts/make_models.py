#!/usr/bin/env python3
"""Makes the game's 3D models (assets/models/*.glb) from scratch: boxes, prisms, cylinders and
low spheres put together into ships, guns, the crew, tracers and the things that drift by,
written as glTF 2.0 binary files. The files are committed; run this again only to change a
model. Deterministic: the same bytes every run (no clock, no randomness, numbers rounded before
they are packed).

    scripts/make_models.py [OUTPUT_FOLDER]     (default: assets/models beside this script)

Conventions. Parts are written in the engine's axes: X right, Y up, Z forward (the bow, the
muzzle and the shield face +Z), metres. glTF is right-handed with +X to the model's left, so X
is mirrored when a file is written, as the game's reader mirrors it back. Every triangle has
corners of its own and a flat normal (the low-poly look), faces outward. Each colour is one
primitive with one material whose base colour is the paint, so a model is one mesh, one draw.

A model that replaces a scaled node of a template (the base's deck house, which its bounce
scales; a turret; the shield; a bullet) is written in the frame of the node's parent and divided
by the node's own position and scale, so the template keeps its node as it is and the part
lands where it is drawn here."""

import json
import math
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "models")


def rgb(hexcode):
    h = hexcode.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# ---- Shapes: lists of triangles (three (x, y, z) corners), outward facing ----------------------

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def outward(tris, centre):
    """Turns each triangle of a convex solid so that its normal points away from `centre`."""
    out = []
    for a, b, c in tris:
        n = cross(sub(b, a), sub(c, a))
        mid = tuple((a[i] + b[i] + c[i]) / 3 for i in range(3))
        out.append((a, c, b) if dot(n, sub(mid, centre)) < 0 else (a, b, c))
    return out


def prism(outline, y0, y1, top=None, lid=True):
    """A solid between two horizontal convex outlines [(x, z), ...]: `outline` at y0 and `top`
    (the same outline unless given, same number of points) at y1. Without its `lid` the top face
    is left out: a layer that another covers would only be shaded to be drawn over."""
    top = top or outline
    n = len(outline)
    lo = [(x, y0, z) for x, z in outline]
    hi = [(x, y1, z) for x, z in top]
    tris = []
    for i in range(n):
        j = (i + 1) % n
        tris += [(lo[i], lo[j], hi[j]), (lo[i], hi[j], hi[i])]
    for k in range(1, n - 1):
        tris.append((lo[0], lo[k], lo[k + 1]))
        if lid:
            tris.append((hi[0], hi[k], hi[k + 1]))
    cx = sum(p[0] for p in lo + hi) / (2 * n)
    cz = sum(p[2] for p in lo + hi) / (2 * n)
    return outward(tris, (cx, (y0 + y1) / 2, cz))


def box(centre, size):
    x, y, z = centre
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    return prism([(x - hx, z - hz), (x + hx, z - hz), (x + hx, z + hz), (x - hx, z + hz)],
                 y - hy, y + hy)


def circle(cx, cz, r, segments, start=0.0, rz=None):
    rz = r if rz is None else rz
    return [(cx + r * math.cos(start + 2 * math.pi * i / segments),
             cz + rz * math.sin(start + 2 * math.pi * i / segments)) for i in range(segments)]


def cylinder(centre, radius, height, segments, top_radius=None, rz=None):
    """Upright cylinder (or frustum, or cone with top_radius 0) centred on `centre`."""
    x, y, z = centre
    tr = radius if top_radius is None else top_radius
    trz = None if rz is None else rz * tr / radius
    return prism(circle(x, z, radius, segments, rz=rz),
                 y - height / 2, y + height / 2,
                 circle(x, z, max(tr, 1e-4), segments, rz=trz))


def along_z(tris, pivot):
    """Turns an upright part so that its +Y axis points along +Z, about `pivot`."""
    px, py, pz = pivot
    return [tuple((p[0], py - (p[2] - pz), pz + (p[1] - py)) for p in t) for t in tris]


def tube(start, length, radius, segments, end_radius=None):
    """A barrel from `start` forward along +Z."""
    x, y, z = start
    t = cylinder((x, y + length / 2, z), radius, length, segments, end_radius)
    return along_z(t, (x, y, z))


def ball(centre, radii, segments, rings):
    """A low UV sphere (an ellipsoid with `radii`)."""
    cx, cy, cz = centre
    rx, ry, rz = radii
    rows = []
    for r in range(rings + 1):
        v = math.pi * r / rings
        rows.append([(cx + rx * math.sin(v) * math.cos(2 * math.pi * s / segments),
                      cy + ry * math.cos(v),
                      cz + rz * math.sin(v) * math.sin(2 * math.pi * s / segments))
                     for s in range(segments)])
    tris = []
    for r in range(rings):
        for s in range(segments):
            t = (s + 1) % segments
            a, b, c, d = rows[r][s], rows[r][t], rows[r + 1][t], rows[r + 1][s]
            if r > 0:
                tris.append((a, b, c))
            if r < rings - 1:
                tris.append((a, c, d))
    return outward(tris, centre)


def moved(tris, offset):
    ox, oy, oz = offset
    return [tuple((p[0] + ox, p[1] + oy, p[2] + oz) for p in t) for t in tris]


def turned(tris, degrees, pivot=(0.0, 0.0, 0.0)):
    """Turns parts about the vertical axis through `pivot` (+degrees turns +Z toward +X)."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    px, _, pz = pivot
    return [tuple((px + (p[0] - px) * c + (p[2] - pz) * s, p[1],
                   pz - (p[0] - px) * s + (p[2] - pz) * c) for p in t) for t in tris]


# ---- A model: parts by colour, written as .glb -------------------------------------------------

class Model:
    def __init__(self, name, frame_position=(0.0, 0.0, 0.0), frame_scale=(1.0, 1.0, 1.0)):
        self.name = name
        self.parts = {}  # colour -> triangles, in the order first painted
        self.frame_position = frame_position
        self.frame_scale = frame_scale

    def add(self, colour, tris):
        self.parts.setdefault(rgb(colour), []).extend(tris)
        return self

    def triangle_count(self):
        return sum(len(t) for t in self.parts.values())

    def glb(self):
        fp, fs = self.frame_position, self.frame_scale
        binary = bytearray()
        views, accessors, primitives, materials = [], [], [], []

        def local(p):
            # Into the node's frame, then glTF's axes (X mirrored); rounded so every run and
            # every machine writes the same floats.
            q = [(p[i] - fp[i]) / fs[i] for i in range(3)]
            return (round(-q[0], 5), round(q[1], 5), round(q[2], 5))

        def add_view(data, target):
            while len(binary) % 4:
                binary.append(0)
            views.append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(data),
                          "target": target})
            binary.extend(data)
            return len(views) - 1

        # Highest parts first: seen from above they lie in front, so the depth test turns away
        # the pixels of the deck below them before they are shaded.
        def height(item):
            tris = item[1]
            return -sum(p[1] for t in tris for p in t) / (3 * len(tris))

        for colour, tris in sorted(self.parts.items(), key=height):
            positions, normals = [], []
            for tri in tris:
                a, b, c = (local(p) for p in tri)
                # The mirror turned the winding; (b, a, c) faces out again in glTF's axes.
                a, b = b, a
                n = cross(sub(b, a), sub(c, a))
                length = math.sqrt(dot(n, n))
                if length < 1e-12:
                    continue
                n = tuple(round(v / length, 5) for v in n)
                positions += [a, b, c]
                normals += [n, n, n]
            count = len(positions)
            lo = [min(p[i] for p in positions) for i in range(3)]
            hi = [max(p[i] for p in positions) for i in range(3)]
            pos_view = add_view(b"".join(struct.pack("<3f", *p) for p in positions), 34962)
            nrm_view = add_view(b"".join(struct.pack("<3f", *n) for n in normals), 34962)
            accessors.append({"bufferView": pos_view, "componentType": 5126, "count": count,
                              "type": "VEC3", "min": lo, "max": hi})
            accessors.append({"bufferView": nrm_view, "componentType": 5126, "count": count,
                              "type": "VEC3"})
            materials.append({"name": "paint%d" % len(materials),
                              "pbrMetallicRoughness": {
                                  "baseColorFactor": [round(v, 4) for v in colour] + [1.0],
                                  "metallicFactor": 0.0, "roughnessFactor": 1.0}})
            primitives.append({"attributes": {"POSITION": len(accessors) - 2,
                                              "NORMAL": len(accessors) - 1},
                               "material": len(materials) - 1, "mode": 4})
        while len(binary) % 4:
            binary.append(0)
        doc = {
            "asset": {"version": "2.0", "generator": "scripts/make_models.py",
                      "copyright": "Naval Battle, licensed with the project"},
            "scene": 0,
            "scenes": [{"nodes": [0]}],
            "nodes": [{"name": self.name, "mesh": 0}],
            "meshes": [{"name": self.name, "primitives": primitives}],
            "materials": materials,
            "accessors": accessors,
            "bufferViews": views,
            "buffers": [{"byteLength": len(binary)}],
        }
        text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
        while len(text) % 4:
            text += b" "
        total = 12 + 8 + len(text) + 8 + len(binary)
        return (struct.pack("<III", 0x46546C67, 2, total) +
                struct.pack("<II", len(text), 0x4E4F534A) + text +
                struct.pack("<II", len(binary), 0x004E4942) + bytes(binary))


# ---- The player's ship ------------------------------------------------------------------------

HULL_BLUE = "#5d7a99"
HULL_DARK = "#3f5670"
BAND_RED = "#b23a32"
DECK_TAN = "#c9a878"
DECK_LINE = "#a88a5e"
CABIN_WHITE = "#eef0f2"
ROOF_BLUE = "#6f8ba6"
WINDOW = "#2a4763"
STEEL = "#8d99a6"
STEEL_DARK = "#3a434d"
GUNMETAL = "#4b545e"


def hull_outline(half_width, stern, shoulder, bow, inset=0.0):
    """Top view of a beamy hull: a square stern with cut corners, straight sides, a pointed bow."""
    w = half_width - inset
    return [(-w + 0.25, stern + inset), (w - 0.25, stern + inset), (w, stern + 0.25 + inset),
            (w, shoulder), (w * 0.72, shoulder + (bow - shoulder) * 0.55),
            (0.0, bow - inset * 1.5),
            (-w * 0.72, shoulder + (bow - shoulder) * 0.55), (-w, shoulder),
            (-w, stern + 0.25 + inset)]


def player_ship():
    m = Model("player_ship")
    # A short bow: a gunboat resting on the centre lane stays a clear stretch of water ahead of it.
    stern, shoulder, bow = -1.3, 0.85, 1.45
    # The sides lean in toward the deck (tumblehome), so the camera above sees the red band and
    # the hull as stripes round the deck.
    m.add(BAND_RED, prism(hull_outline(2.42, stern - 0.08, shoulder, bow + 0.16), -0.2, 0.06,
                          hull_outline(2.32, stern - 0.05, shoulder, bow + 0.12), lid=False))
    m.add(HULL_BLUE, prism(hull_outline(2.32, stern - 0.05, shoulder, bow + 0.12), 0.06, 0.40,
                           hull_outline(2.16, stern + 0.02, shoulder, bow), lid=False))
    m.add(DECK_TAN, prism(hull_outline(2.16, stern + 0.02, shoulder, bow), 0.40, 0.44))
    # Plank seams running fore and aft, flush with the deck.
    for x in (-1.9, -1.2, -0.6, 0.6, 1.2, 1.9):
        m.add(DECK_LINE, box((x, 0.442, -0.2), (0.025, 0.006, 2.0)))
    # Bulwark: a low rail all round the edge, posts and a top rail, with a gap at the bow.
    edge = hull_outline(2.12, stern + 0.05, shoulder, bow - 0.05)
    for i in range(len(edge)):
        (x0, z0), (x1, z1) = edge[i], edge[(i + 1) % len(edge)]
        length = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        mid = ((x0 + x1) / 2, (z0 + z1) / 2)
        rail = box((0, 0.6, 0), (0.05, 0.04, length))
        m.add(HULL_DARK, turned(moved(rail, (mid[0], 0, mid[1])), yaw, (mid[0], 0, mid[1])))
        posts = max(1, int(length / 0.8))
        for k in range(posts):
            t = (k + 0.5) / posts
            m.add(HULL_DARK, box((x0 + (x1 - x0) * t, 0.51, z0 + (z1 - z0) * t),
                                 (0.04, 0.16, 0.04)))
    # Two cabins astern of the side guns, windows toward the stern (the camera's side).
    for x in (-1.45, 1.45):
        m.add(CABIN_WHITE, box((x, 0.64, -0.82), (0.8, 0.4, 0.5)))
        m.add(ROOF_BLUE, box((x, 0.87, -0.82), (0.88, 0.06, 0.58)))
        m.add("#8aa3ba", box((x, 0.91, -0.82), (0.6, 0.03, 0.36)))
        for wx in (-0.24, 0.0, 0.24):
            m.add(WINDOW, box((x + wx, 0.7, -1.075), (0.14, 0.12, 0.02)))
        m.add(STEEL_DARK, cylinder((x + 0.22 * (1 if x > 0 else -1), 0.98, -0.77), 0.05, 0.14, 6))
    # Mast and flag on the port quarter.
    m.add(STEEL_DARK, cylinder((-1.9, 1.05, -1.1), 0.035, 1.2, 6, 0.025))
    m.add("#2f6fd1", box((-1.71, 1.5, -1.1), (0.36, 0.22, 0.02)))
    m.add(CABIN_WHITE, box((-1.71, 1.5, -1.086), (0.36, 0.05, 0.02)))
    # Anchor gear at the bow.
    for x in (-0.35, 0.35):
        m.add(STEEL, cylinder((x, 0.48, 1.12), 0.08, 0.08, 8))
    return m


def deck_house():
    # The base: a deck house in the base's own frame, standing on the deck (y 0), door forward.
    m = Model("deck_house", frame_position=(0.0, 0.25, 0.0), frame_scale=(0.9, 0.5, 0.62))
    m.add("#e3c27a", box((0, 0.22, 0), (0.86, 0.44, 0.58)))
    m.add("#a0652f", prism([(-0.5, -0.36), (0.5, -0.36), (0.5, 0.36), (-0.5, 0.36)], 0.44, 0.52,
                           [(-0.44, -0.3), (0.44, -0.3), (0.44, 0.3), (-0.44, 0.3)]))
    m.add("#6b4322", box((0, 0.15, 0.295), (0.22, 0.3, 0.02)))
    for x in (-0.28, 0.28):
        m.add(WINDOW, box((x, 0.28, 0.295), (0.13, 0.11, 0.02)))
        m.add(WINDOW, box((x, 0.28, -0.295), (0.13, 0.11, 0.02)))
    m.add("#6b4322", box((0, 0.02, 0), (0.92, 0.04, 0.64)))
    return m


# ---- Guns -------------------------------------------------------------------------------------

def gun_mount():
    m = Model("gun_mount", frame_position=(0.0, 0.06, 0.0), frame_scale=(0.8, 0.12, 0.8))
    m.add(STEEL_DARK, cylinder((0, 0.05, 0), 0.4, 0.1, 14, 0.37))
    m.add(STEEL, cylinder((0, 0.11, 0), 0.33, 0.02, 14))
    return m


TURRET_FRAME = dict(frame_position=(0.0, 0.15, 0.0), frame_scale=(0.56, 0.3, 0.62))


def gun_small_turret():
    # Small: a low round turret, one short barrel (the barrel is a model of its own).
    m = Model("gun_small_turret", **TURRET_FRAME)
    m.add(STEEL, cylinder((0, 0.1, 0), 0.3, 0.2, 10, 0.26))
    m.add(STEEL, cylinder((0, 0.23, -0.02), 0.25, 0.06, 10, 0.15))
    m.add(STEEL_DARK, box((0, 0.2, 0.27), (0.18, 0.13, 0.08)))
    return m


def mirrored(half):
    """A turret's outline from its right half, rear corner first: the rear edge, the right side
    forward, then the same points mirrored back down the left side."""
    (x0, z0), rest = half[0], half[1:]
    return [(-x0, z0), (x0, z0)] + rest + [(-x, z) for x, z in reversed(rest)]


def faceted_turret(name, base, height, top, band, band_x, band_z, band_y, front):
    # A turret of straight facets narrowing to its top, a coloured band round its rear and sides
    # at `band_y` (bottom, top), and a dark front plate `front` (centre, size).
    m = Model(name, **TURRET_FRAME)
    m.add(STEEL, prism(mirrored(base), 0.0, height, mirrored(top)))
    m.add(band, prism([(-band_x, band_z[0]), (band_x, band_z[0]), (band_x, band_z[1]),
                       (-band_x, band_z[1])], *band_y))
    m.add(STEEL_DARK, box(*front))
    return m


def gun_middle_turret():
    # Middle: a bigger, taller turret with a sloped front, a blue band and twin barrels.
    m = faceted_turret("gun_middle_turret", [(0.27, -0.3), (0.3, 0.05), (0.18, 0.28)], 0.3,
                       [(0.22, -0.26), (0.24, 0.02), (0.14, 0.18)], "#2f6fd1", 0.305,
                       (-0.31, 0.05), (0.1, 0.16), ((0, 0.2, 0.23), (0.36, 0.14, 0.08)))
    m.add(STEEL_DARK, cylinder((0.12, 0.34, -0.12), 0.07, 0.08, 8))
    return m


def gun_big_turret():
    # Big: a broad armoured turret, gold trim, a rangefinder across its back, three long barrels.
    m = faceted_turret("gun_big_turret", [(0.33, -0.34), (0.36, 0.02), (0.26, 0.3)], 0.34,
                       [(0.28, -0.3), (0.3, 0.0), (0.2, 0.2)], "#e0b53a", 0.365,
                       (-0.35, 0.03), (0.12, 0.17), ((0, 0.2, 0.26), (0.5, 0.14, 0.1)))
    m.add(STEEL_DARK, box((0, 0.4, -0.18), (0.62, 0.06, 0.07)))
    for x in (-0.31, 0.31):
        m.add(STEEL_DARK, cylinder((x, 0.4, -0.18), 0.05, 0.1, 8))
    m.add(STEEL_DARK, cylinder((0, 0.37, -0.05), 0.08, 0.06, 8))
    return m


def barrel(name, length, radius, colour, brake=False):
    # In the frame of the barrel node (which recoils), from the breech forward along +Z.
    m = Model(name)
    m.add(colour, tube((0, 0, 0), length, radius, 8, radius * 0.85))
    m.add(colour, tube((0, 0, -0.02), 0.1, radius * 1.35, 8))
    if brake:
        m.add(colour, tube((0, 0, length - 0.08), 0.08, radius * 1.3, 8))
    return m


# ---- The crew ---------------------------------------------------------------------------------

def crew():
    # Chunky and bright so it reads at phone size: blue trousers, an orange life vest, a cap.
    m = Model("crew")
    for x in (-0.055, 0.055):
        m.add("#1f3b73", box((x, 0.09, 0), (0.09, 0.18, 0.1)))
        m.add("#1c1c22", box((x, 0.015, 0.02), (0.1, 0.03, 0.14)))
    m.add("#ff7a1a", prism([(-0.12, -0.08), (0.12, -0.08), (0.12, 0.08), (-0.12, 0.08)],
                           0.17, 0.36, [(-0.13, -0.085), (0.13, -0.085), (0.13, 0.085),
                                        (-0.13, 0.085)]))
    m.add("#ffd84d", box((0, 0.3, 0.0), (0.265, 0.03, 0.18)))
    for x in (-0.155, 0.155):
        m.add("#ffffff", box((x, 0.27, 0.0), (0.06, 0.17, 0.08)))
        m.add("#f1c7a0", box((x, 0.17, 0.0), (0.055, 0.05, 0.07)))
    m.add("#f1c7a0", ball((0, 0.44, 0), (0.085, 0.085, 0.085), 8, 5))
    m.add("#ffffff", cylinder((0, 0.52, 0), 0.09, 0.05, 8, 0.08))
    m.add("#ffffff", box((0, 0.5, 0.08), (0.12, 0.015, 0.08)))
    return m


# ---- Enemies ----------------------------------------------------------------------------------

ENEMY_RED = "#d8342c"
ENEMY_DARK = "#7c1c1a"
ENEMY_KEEL = "#2a2326"
ENEMY_WHITE = "#f0ebe4"


def boat_outline(half_width, stern, shoulder, bow):
    """Top view of an enemy hull; each hull's sides lean in from the waterline to its deck, which
    closes the top, so the camera above sees the painted sides round the deck."""
    w = half_width
    return [(-w * 0.8, stern), (w * 0.8, stern), (w, stern + 0.2), (w, shoulder),
            (w * 0.55, shoulder + (bow - shoulder) * 0.6), (0.0, bow),
            (-w * 0.55, shoulder + (bow - shoulder) * 0.6), (-w, shoulder), (-w, stern + 0.2)]


def gunboat():
    # A fast gunboat: red hull, white bridge, a black-topped funnel, the gun on the foredeck.
    m = Model("ship_1_hull")
    stern, shoulder, bow = -0.92, 0.62, 1.25
    wide, deck = (0.38, stern - 0.02, shoulder, bow + 0.05), (0.34, stern + 0.02, shoulder, bow)
    m.add(ENEMY_KEEL, prism(boat_outline(0.36, stern, shoulder, bow), -0.05, 0.04,
                            boat_outline(*wide), lid=False))
    m.add(ENEMY_RED, prism(boat_outline(*wide), 0.04, 0.3, boat_outline(*deck), lid=False))
    m.add(ENEMY_DARK, prism(boat_outline(*deck), 0.3, 0.33))
    m.add(ENEMY_WHITE, box((0, 0.47, -0.38), (0.44, 0.28, 0.52)))
    m.add(ENEMY_DARK, box((0, 0.63, -0.38), (0.5, 0.05, 0.58)))
    m.add("#23344a", box((0, 0.52, -0.115), (0.36, 0.08, 0.015)))
    m.add(ENEMY_WHITE, cylinder((0, 0.76, -0.56), 0.085, 0.22, 8))
    m.add(ENEMY_KEEL, cylinder((0, 0.9, -0.56), 0.088, 0.07, 8))
    m.add(ENEMY_WHITE, box((0, 0.4, -0.86), (0.5, 0.12, 0.08)))
    return m


def armoured():
    # A slow armoured ship: broader, crimson with a dark red deck, armour belts along both sides,
    # a tall bridge and twin funnels.
    m = Model("ship_slow_1_hull")
    stern, shoulder, bow = -1.17, 0.78, 1.5
    wide = (0.54, stern - 0.02, shoulder, bow + 0.05)
    deck = (0.49, stern + 0.03, shoulder, bow - 0.03)
    m.add(ENEMY_KEEL, prism(boat_outline(0.52, stern, shoulder, bow), -0.05, 0.05,
                            boat_outline(*wide), lid=False))
    m.add("#a8231f", prism(boat_outline(*wide), 0.05, 0.42, boat_outline(*deck), lid=False))
    m.add("#7e2420", prism(boat_outline(*deck), 0.42, 0.46))
    for x in (-0.55, 0.55):
        m.add("#3a2a2c", box((x, 0.22, -0.05), (0.06, 0.26, 1.7)))
    m.add(ENEMY_WHITE, box((0, 0.6, -0.5), (0.6, 0.28, 0.66)))
    m.add(ENEMY_DARK, box((0, 0.78, -0.5), (0.66, 0.06, 0.72)))
    m.add(ENEMY_WHITE, box((0, 0.9, -0.56), (0.34, 0.2, 0.32)))
    m.add("#23344a", box((0, 0.64, -0.165), (0.5, 0.08, 0.015)))
    for x in (-0.14, 0.14):
        m.add(ENEMY_KEEL, cylinder((x, 1.0, -0.84), 0.08, 0.36, 8))
    m.add(ENEMY_DARK, box((0, 0.52, 1.05), (0.3, 0.1, 0.3)))
    return m


def rammer():
    # A rammer: a narrow hull with a steel ram at the bow, a hazard-striped charge amidships.
    m = Model("ship_suicide_1_hull")
    stern, shoulder, bow = -0.72, 0.5, 0.95
    wide = (0.27, stern - 0.01, shoulder, bow + 0.03)
    deck = (0.24, stern + 0.02, shoulder, bow - 0.02)
    m.add(ENEMY_KEEL, prism(boat_outline(0.26, stern, shoulder, bow), -0.04, 0.03,
                            boat_outline(*wide), lid=False))
    m.add("#e0452e", prism(boat_outline(*wide), 0.03, 0.26, boat_outline(*deck), lid=False))
    m.add(ENEMY_DARK, prism(boat_outline(*deck), 0.26, 0.28))
    # The ram: a steel wedge below the bow, pointing at its target.
    m.add("#6e747b", prism([(-0.12, 0.55), (0.12, 0.55), (0.0, 1.25)], 0.0, 0.16,
                           [(-0.07, 0.6), (0.07, 0.6), (0.0, 1.1)]))
    # The arms carrying the shield forward.
    for x in (-0.17, 0.17):
        m.add("#6e747b", box((x, 0.3, 0.72), (0.04, 0.04, 0.5)))
    m.add("#ffd43b", box((0, 0.38, -0.1), (0.3, 0.2, 0.56)))
    for z in (-0.3, -0.1, 0.1):
        m.add(ENEMY_KEEL, box((0, 0.485, z), (0.31, 0.012, 0.08)))
    m.add(ENEMY_KEEL, box((0, 0.42, -0.5), (0.22, 0.26, 0.2)))
    return m


def shield():
    # A curved shield plate with a steel rim, in the ship's frame where the shield node sits;
    # the material's translucent tint colours it.
    m = Model("shield", frame_position=(0.0, 0.3, 1.0), frame_scale=(0.9, 0.6, 0.12))
    arc = []
    for i in range(7):
        a = math.radians(-50 + 100 * i / 6)
        arc.append((0.5 * math.sin(a) * 0.9, 1.0 + 0.2 * (math.cos(a) - 1)))
    for i in range(len(arc) - 1):
        (x0, z0), (x1, z1) = arc[i], arc[i + 1]
        quad = [(x0, z0 - 0.025), (x1, z1 - 0.025), (x1, z1 + 0.025), (x0, z0 + 0.025)]
        m.add("#6cc4ff", prism(quad, 0.04, 0.56))
        m.add("#5d6a78", prism(quad, 0.0, 0.05))
        m.add("#5d6a78", prism(quad, 0.55, 0.6))
    return m


def enemy_turret(name, radius, height, frame_scale, frame_y):
    m = Model(name, frame_position=(0.0, frame_y, 0.0), frame_scale=frame_scale)
    m.add("#6a2a26", cylinder((0, height / 2, 0), radius, height, 10, radius * 0.82))
    m.add(ENEMY_KEEL, box((0, height + 0.015, -0.05), (0.14, 0.03, 0.12)))
    m.add(ENEMY_KEEL, box((0, height * 0.55, radius * 0.8), (radius * 0.9, height * 0.5, 0.06)))
    return m


# ---- Bullets ----------------------------------------------------------------------------------

def tracer(name, core, glow):
    # A streak along the flight (+Z): a hot head and a long tail behind it. Bullets are scaled
    # by their node, so the streak is written in its node's frame.
    s = 0.16
    m = Model(name, frame_scale=(s, s, s))
    m.add(core, along_z(cylinder((0, 0.05, 0), 0.065, 0.1, 6, 0.0), (0, 0, 0)))
    m.add(core, moved(along_z(cylinder((0, 0.08, 0), 0.07, 0.16, 6), (0, 0, 0)), (0, 0, -0.16)))
    m.add(glow, moved(along_z(cylinder((0, 0.42, 0), 0.0, 0.84, 6, 0.07), (0, 0, 0)),
                      (0, 0, -1.0)))
    return m


# ---- Things that drift by ---------------------------------------------------------------------

def islet():
    m = Model("islet")
    m.add("#8fd3c8", cylinder((0, -0.08, 0), 2.6, 0.16, 12, 2.45, rz=2.2))
    m.add("#e8d49a", cylinder((0, 0.06, 0), 2.1, 0.28, 9, 1.85, rz=1.8))
    m.add("#5fa05a", ball((0.3, 0.35, 0.2), (1.3, 0.75, 1.1), 8, 4))
    m.add("#4d8a4a", ball((-0.5, 0.3, 0.7), (0.7, 0.5, 0.6), 6, 3))
    for x, z, lean in ((-1.0, -0.6, 12), (-0.3, -1.1, -8)):
        trunk = cylinder((0, 0.8, 0), 0.09, 1.6, 6, 0.06)
        trunk = [tuple((p[0] + (p[1] - 0.0) * math.tan(math.radians(lean)), p[1], p[2])
                       for p in t) for t in trunk]
        m.add("#8a6a45", moved(trunk, (x, 0.1, z)))
        top_x = x + 1.7 * math.tan(math.radians(lean))
        m.add("#3f8a3c", cylinder((top_x, 1.85, z), 0.7, 0.3, 6, 0.0))
        m.add("#3f8a3c", turned(cylinder((top_x, 1.72, z), 0.6, 0.2, 6, 0.0), 30,
                                (top_x, 0, z)))
    m.add("#8c8c8c", ball((1.4, 0.3, -1.1), (0.4, 0.3, 0.35), 6, 3))
    return m


def buoy():
    # Yellow and black, a channel marker's colours: red belongs to the enemy.
    m = Model("buoy")
    m.add("#f2c230", cylinder((0, 0.1, 0), 0.35, 0.35, 10, 0.32))
    m.add("#2b2b2b", cylinder((0, 0.35, 0), 0.25, 0.15, 10))
    m.add("#f2c230", cylinder((0, 0.65, 0), 0.225, 0.5, 10, 0.05))
    m.add(STEEL_DARK, cylinder((0, 0.92, 0), 0.03, 0.1, 6))
    m.add("#ffe27a", ball((0, 1.0, 0), (0.08, 0.08, 0.08), 6, 4))
    return m


def rocks():
    m = Model("rocks")
    big = ball((0, 0, 0), (0.8, 0.6, 0.65), 7, 4)
    m.add("#7d8288", turned(moved(big, (0, 0.2, 0)), 20))
    m.add("#6c7177", ball((1.1, 0.05, 0.5), (0.4, 0.3, 0.35), 6, 3))
    m.add("#90959b", ball((-0.7, 0.0, 0.4), (0.3, 0.22, 0.3), 5, 3))
    m.add("#e9f4f7", cylinder((0.3, -0.05, 0.2), 1.4, 0.06, 12, rz=1.1))
    return m


def models():
    return [
        player_ship(), deck_house(), gun_mount(),
        gun_small_turret(), gun_middle_turret(), gun_big_turret(),
        barrel("barrel_short", 0.42, 0.065, GUNMETAL),
        barrel("barrel", 0.55, 0.055, GUNMETAL),
        barrel("barrel_long", 0.7, 0.055, GUNMETAL, brake=True),
        crew(),
        gunboat(), armoured(), rammer(), shield(),
        enemy_turret("enemy_turret", 0.17, 0.14, (0.34, 0.08, 0.34), 0.08),
        enemy_turret("enemy_turret_heavy", 0.23, 0.17, (0.46, 0.1, 0.46), 0.08),
        barrel("enemy_barrel", 0.42, 0.035, ENEMY_KEEL),
        barrel("enemy_barrel_heavy", 0.55, 0.04, ENEMY_KEEL, brake=True),
        tracer("tracer", "#fffbe0", "#ffc21a"),
        tracer("enemy_tracer", "#fff0e0", "#ff3b1f"),
        islet(), buoy(), rocks(),
    ]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    os.makedirs(out, exist_ok=True)
    for m in models():
        with open(os.path.join(out, m.name + ".glb"), "wb") as f:
            f.write(m.glb())
        print("%-22s %4d triangles" % (m.name + ".glb", m.triangle_count()))


if __name__ == "__main__":
    main()
