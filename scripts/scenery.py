#!/usr/bin/env python3
"""Writes the three arenas' scenery templates, assets/templates/scenery1.json to scenery3.json: what stands
around and below each floor (a rim, pillars, lights, a lower ground, a backdrop), for both sides of the
arena (the first side at x = 0, the dark-cubes side at x = 60). Renderers only: no contact shape, no
navigation, nothing that takes a tap, so the scenery never changes how a run plays.

Nothing may stand between the camera and the floor. The camera hangs 10 m towards +x of the ball and
11.5 m above it, so it is always over a side's floor or over the strip up to 10 m past its +x edge; only
that strip (the "near" edge) must stay low. Past the other three edges, any line of sight onto the floor
stays over the floor, so tall things there never cover it.

Usage: scripts/scenery.py   (rewrites the three files; deterministic)"""
import json, math, os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
SIDES = (0.0, 60.0)  # x of the first side's centre and of the dark side's


def rotation_matrix(deg):
    """The engine's Euler angles: z first, then x, then y (Quat::fromEuler)."""
    def axis(a, k):
        c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
        if k == 0: return [[1, 0, 0], [0, c, -s], [0, s, c]]
        if k == 1: return [[c, 0, s], [0, 1, 0], [-s, 0, c]]
        return [[c, -s, 0], [s, c, 0], [0, 0, 1]]
    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(axis(deg[1], 1), mul(axis(deg[0], 0), axis(deg[2], 2)))


def bounds(position, scale, rotation):
    """The world box around a unit-sized primitive (every one fits in the unit cube) scaled and turned."""
    m = rotation_matrix(rotation or (0, 0, 0))
    ext = [sum(abs(m[i][j]) * abs(scale[j]) * 0.5 for j in range(3)) for i in range(3)]
    return [position[i] - ext[i] for i in range(3)], [position[i] + ext[i] for i in range(3)]


class Template:
    def __init__(self, name, comment, half):
        self.root = {'//': comment, 'id': 1, 'name': name, 'children': []}
        self.next = 2
        self.half = half

    def fits(self, position, scale, rotation=None):
        try:
            self.check('', position, scale, rotation)
            return True
        except SystemExit:
            return False

    def check(self, name, position, scale, rotation):
        """Nothing above the floor of either side, and nothing but low things in the strip past its +x
        edge that the camera hangs over (its lines of sight onto the floor cross only that strip)."""
        lo, hi = bounds(position, scale, rotation)
        if name == 'LowerGround':
            return
        for c in SIDES:
            over_x = lo[0] < c + self.half and hi[0] > c - self.half
            over_z = lo[2] < self.half and hi[2] > -self.half
            if over_x and over_z and hi[1] > -0.04:
                raise SystemExit('%s stands on the floor of the side at x = %g' % (name, c))
            near = hi[0] > c + self.half and lo[0] < c + self.half + 12 and lo[2] < self.half + 1 and hi[2] > -self.half - 1
            if near and hi[1] > 0.4:
                raise SystemExit('%s stands %g m high where the camera looks over it (side at x = %g)' % (name, hi[1], c))

    def add(self, name, mesh, material, position, scale, rotation=None):
        self.check(name, position, scale, rotation)
        o = {'id': self.next, 'name': name, 'position': [round(v, 3) for v in position],
             'scale': [round(v, 3) for v in scale]}
        if rotation:
            o['rotation'] = [round(v, 3) for v in rotation]
        o['components'] = [{'type': 'Renderer', 'fields': {'mesh': mesh, 'material': 'material:' + material,
                                                            'castsShadow': False}}]
        self.next += 1
        self.root['children'].append(o)

    def write(self, path):
        with open(path, 'w') as f:
            f.write('{\n')
            f.write('  "//": %s,\n' % json.dumps(self.root['//']))
            f.write('  "id": 1,\n  "name": %s,\n  "children": [\n' % json.dumps(self.root['name']))
            kids = self.root['children']
            for i, k in enumerate(kids):
                f.write('    ' + json.dumps(k) + (',\n' if i + 1 < len(kids) else '\n'))
            f.write('  ]\n}\n')


def rnd(seed):
    """A small fixed pseudo-random sequence, so the files are the same on every run."""
    state = [seed * 2654435761 % 4294967296 or 1]

    def next_unit():
        state[0] = (state[0] * 1103515245 + 12345) % 2147483648
        return state[0] / 2147483648.0
    return next_unit


def rim(t, c, half, mat, height=0.36, width=0.8, tag=''):
    """A low curb just outside the floor's four edges (the ball stops at the edge's invisible wall)."""
    o, long = half + width / 2 + 0.02, 2 * half + 2 * width + 0.04
    t.add('Rim%sNear' % tag, 'box', mat, (c + o, height / 2, 0), (width, height, long))
    t.add('Rim%sFar' % tag, 'box', mat, (c - o, height / 2, 0), (width, height, long))
    t.add('Rim%sLeft' % tag, 'box', mat, (c, height / 2, -o), (2 * half + 0.04, height, width))
    t.add('Rim%sRight' % tag, 'box', mat, (c, height / 2, o), (2 * half + 0.04, height, width))


def arena1():
    """The first arena: a platform hung over a night city, steel pylons with cyan lamps, a great ring
    beyond the far edge."""
    half = HALF = 17.0
    ground = -20.0
    t = Template('Scenery', 'The first arena\'s surroundings, made by scripts/scenery.py: a steel rim, pylons with lamps, a night city far below and a glowing ring beyond the far edge. Renderers only.', HALF)
    t.add('LowerGround', 'quad', 'sceneryCityGround', (30, ground, 0), (320, 320, 1), (90, 0, 0))
    r = rnd(1)
    for si, c in enumerate(SIDES):
        dark = si == 1
        steel = 'sceneryDarkSteel' if dark else 'scenerySteel'
        lamp = 'sceneryDarkLamp' if dark else 'sceneryLamp'
        tag = 'Dark' if dark else ''
        rim(t, c, half, steel, tag=tag)
        # Tall pylons at the far corners, short posts at the near ones (the camera looks over those).
        for z in (-1, 1):
            t.add('Pylon%sFar%d' % (tag, z), 'cylinder', steel, (c - half - 3, (ground + 9) / 2, z * (half + 3)), (2.4, 9 - ground, 2.4))
            t.add('PylonLamp%sFar%d' % (tag, z), 'sphere', lamp, (c - half - 3, 9.6, z * (half + 3)), (1.6, 1.6, 1.6))
            t.add('Post%sNear%d' % (tag, z), 'cylinder', steel, (c + half + 1.4, (ground + 0.3) / 2, z * (half + 1.4)), (1.4, 0.3 - ground, 1.4))
            # Lamp posts along the sides, outside the rim.
            for k, x in enumerate((-0.45, 0.45)):
                px, pz = c + x * half * 1.2, z * (half + 2.2)
                t.add('Mast%s%d%d' % (tag, z, k), 'cylinder', steel, (px, (ground + 3.2) / 2, pz), (0.5, 3.2 - ground, 0.5))
                t.add('MastLamp%s%d%d' % (tag, z, k), 'cylinder', lamp, (px, 3.3, pz), (1.1, 0.25, 1.1))
        # The great ring stands on the city beyond the far edge, facing the camera.
        t.add('GreatRing%s' % tag, 'torus', 'sceneryDarkRing' if dark else 'sceneryRing', (c - half - (8 if dark else 24), -6 if dark else -4, 0), (14, 2, 14) if dark else (22, 3, 22), (0, 0, 90))
        # Towers of the city below, along both sides and beyond the far edge; none under the floor.
        for k in range(14):
            side = -1 if k % 2 else 1
            x = c - half - 8 + (k // 2) * 8 + r() * 3
            z = side * (half + 7 + r() * 26)
            if k >= 10:  # the last ones beyond the far edge
                x, z = c - half - 10 - r() * 14, (r() - 0.5) * 60
            w, d, top = 4 + r() * 4, 4 + r() * 4, ground + 4 + r() * 10
            if x > c + half - 2:
                top = min(top, -3.0)
            t.add('Tower%s%d' % (tag, k), 'box', 'sceneryDarkTower' if dark else 'sceneryTower', (x, (ground + top) / 2, z),
                  (w, top - ground, d), (0, r() * 40 - 20, 0))
    return t


def arena2():
    """The second arena: a sandstone court in a desert at dusk: columns (some broken), torches, low
    walls, dunes and mesas around."""
    half = HALF = 13.0
    ground = -6.0
    t = Template('Scenery', 'The second arena\'s surroundings, made by scripts/scenery.py: a sandstone court with columns and torches, walls, dunes and mesas of a desert at dusk. Renderers only.', HALF)
    t.add('LowerGround', 'quad', 'scenerySand', (30, ground, 0), (320, 320, 1), (90, 0, 0))
    r = rnd(2)
    for si, c in enumerate(SIDES):
        dark = si == 1
        stone = 'sceneryDarkSandstone' if dark else 'scenerySandstone'
        flame = 'sceneryDarkFlame' if dark else 'sceneryFlame'
        tag = 'Dark' if dark else ''
        rim(t, c, half, stone, height=0.3, width=1.0, tag=tag)
        # The court's plinth: a wider step below the rim, seen beyond the sides.
        t.add('Plinth%s' % tag, 'box', stone, (c, (ground - 0.05) / 2, 0), (2 * half + 5, -0.05 - ground, 2 * half + 5))
        # Columns along the far edge and both sides; the near edge keeps only stumps.
        spots = [(c - half - 3.0, z * half * 0.5) for z in (-2, -1, 0, 1, 2)]
        spots += [(c + x * half * 0.5, z * (half + 3.0)) for z in (-1, 1) for x in (-2, -1, 0, 1)]
        for k, (x, z) in enumerate(spots):
            broken = r() < 0.3
            top = 1.2 + r() * 1.2 if broken else 4.2
            t.add('Column%s%d' % (tag, k), 'cylinder', stone, (x, top / 2, z), (0.95, top, 0.95))
            if not broken:
                t.add('Capital%s%d' % (tag, k), 'box', stone, (x, top + 0.2, z), (1.4, 0.4, 1.4))
        for z in (-1, 1):
            t.add('Stump%s%d' % (tag, z), 'cylinder', stone, (c + half + 2.0, 0.15, z * (half + 2.0)), (1.4, 0.3, 1.4))
            # Torches: a bowl on a post, burning.
            for k, x in enumerate((-0.75, 0.25)):
                px, pz = c + x * half, z * (half + 1.8)
                t.add('Torch%s%d%d' % (tag, z, k), 'cylinder', stone, (px, 1.1, pz), (0.35, 2.2, 0.35))
                t.add('TorchBowl%s%d%d' % (tag, z, k), 'cylinder', stone, (px, 2.3, pz), (0.9, 0.25, 0.9))
                t.add('TorchFlame%s%d%d' % (tag, z, k), 'sphere', flame, (px, 2.7, pz), (0.6, 0.9, 0.6))
            # A low ruined wall outside each side.
            t.add('Wall%s%d' % (tag, z), 'box', stone, (c - 2, 0.6, z * (half + 6)), (2 * half, 1.2 + 0 * r(), 1.0))
        # Mesas and dunes of the desert around.
        for k in range(10):
            side = -1 if k % 2 else 1
            x = c - half - 10 + (k // 2) * 7 + r() * 4
            z = side * (half + 14 + r() * 20)
            if k >= 8:
                x, z = c - half - 16 - r() * 6, (r() - 0.5) * 40
            if x > c + half - 2:
                x = c + half - 6
            w, top = 8 + r() * 8, ground + 4 + r() * 8
            pos, size, turn = (x, (ground + top) / 2, z), (w, top - ground, w * (0.6 + r() * 0.6)), (0, r() * 90, 0)
            if t.fits(pos, size, turn):  # the dark side's far mesas would stand before the first side's camera
                t.add('Mesa%s%d' % (tag, k), 'box', 'sceneryMesa', pos, size, turn)
        for k in range(6):
            side = -1 if k % 2 else 1
            x, z = c - half + k * 5 + r() * 5, side * (half + 8 + r() * 10)
            s = 10 + r() * 8
            t.add('Dune%s%d' % (tag, k), 'sphere', 'scenerySand', (x, ground, z), (s, 3 + r() * 2, s * 1.3))
    return t


def arena3():
    """The third arena: an ice floe: crystal spires, frozen pillars with pale lamps, floating ice far
    below and snowy peaks around."""
    half = HALF = 16.0
    ground = -9.0
    t = Template('Scenery', 'The third arena\'s surroundings, made by scripts/scenery.py: a frozen rim, crystal spires with pale lamps, ice floes on dark water below and snowy peaks around. Renderers only.', HALF)
    t.add('LowerGround', 'quad', 'sceneryWater', (30, ground, 0), (320, 320, 1), (90, 0, 0))
    r = rnd(3)
    for si, c in enumerate(SIDES):
        dark = si == 1
        ice = 'sceneryDarkIce' if dark else 'sceneryIce'
        crystal = 'sceneryDarkCrystal' if dark else 'sceneryCrystal'
        tag = 'Dark' if dark else ''
        rim(t, c, half, ice, height=0.3, width=0.9, tag=tag)
        # The floe the arena stands on, thick below its floor.
        t.add('Floe%s' % tag, 'box', ice, (c, (ground + 1 - 0.05) / 2, 0), (2 * half + 3, -0.05 - ground - 1, 2 * half + 3))
        # Crystal spires round the far edge and the sides, leaning; low shards by the near corners.
        spots = [(c - half - 2.5, z * half * 0.45) for z in (-2, -1, 0, 1, 2)]
        spots += [(c + x * half * 0.45, z * (half + 2.5)) for z in (-1, 1) for x in (-2, -1, 0, 1)]
        for k, (x, z) in enumerate(spots):
            h = 3 + r() * 6
            t.add('Spire%s%d' % (tag, k), 'box', crystal, (x, h / 2 - 0.4, z), (1.0 + r() * 0.6, h, 1.0 + r() * 0.6),
                  (r() * 16 - 8, r() * 90, r() * 16 - 8))
        for z in (-1, 1):
            t.add('Shard%s%d' % (tag, z), 'box', crystal, (c + half + 1.6, 0.1, z * (half + 1.6)), (1.2, 0.4, 1.2), (0, 45, 0))
            for k, x in enumerate((-0.6, 0.1, 0.8)):
                px, pz = c + x * half, z * (half + 4.2)
                t.add('IcePillar%s%d%d' % (tag, z, k), 'cylinder', ice, (px, (ground + 4) / 2, pz), (1.0, 4 - ground, 1.0))
                t.add('IceLamp%s%d%d' % (tag, z, k), 'sphere', crystal, (px, 4.5, pz), (0.9, 0.9, 0.9))
        # Floes drifting on the water, and peaks around.
        for k in range(8):
            side = -1 if k % 2 else 1
            x, z = c - half + (k // 2) * 8 + r() * 5, side * (half + 7 + r() * 14)
            s = 4 + r() * 6
            t.add('Floe%s%d' % (tag, k), 'box', ice, (x, ground + 0.3, z), (s, 0.8, s * (0.6 + r() * 0.6)), (0, r() * 90, 0))
        for k in range(10):
            side = -1 if k % 2 else 1
            x = c - half - 10 + (k // 2) * 8 + r() * 4
            z = side * (half + 20 + r() * 18)
            if k >= 8:
                x, z = c - half - 20 - r() * 8, (r() - 0.5) * 50
            if x > c + half - 2:
                x = c + half - 6
            s, h = 8 + r() * 6, 10 + r() * 8
            pos, size, turn = (x, ground + h * 0.25, z), (s, h, s), (45, r() * 90, 35)
            if t.fits(pos, size, turn):
                t.add('Peak%s%d' % (tag, k), 'box', 'sceneryPeak', pos, size, turn)
    return t


def main():
    for n, make in ((1, arena1), (2, arena2), (3, arena3)):
        path = os.path.join(ROOT, 'assets', 'templates', 'scenery%d.json' % n)
        make().write(path)
        print(path)


main()
