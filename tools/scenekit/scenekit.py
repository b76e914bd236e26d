"""Building the game's scene and template files from Python.

Every content generator in tools/ describes its objects with the pieces below and hands its files to
`main()`, which writes them or, with `--check`, names the committed files that differ:

    import scenekit as sk

    coin = sk.Obj("Coin", [sk.comp("MeshRenderer", builtin="cylinder", color=sk.vec(1, 0.82, 0.1))],
                  tag="coin", scale=(0.9, 0.12, 0.9))
    level = sk.Scene([
        sk.Obj("Levels", children=[sk.Instance("coin", "Coin", position=(0, 1.2, 40))]),
        sk.Obj("GameManager", [sk.comp("Score", coins=[sk.ref("Levels/Coin")])]),
    ])
    sys.exit(sk.main({"content/templates/coin.json": coin, "content/scenes/money/Level.json": level}))

The pieces map one to one onto the file format (docs/scene-format.md):

    Obj        an object entry: name, tag, layer, active, transform, components, children
    Instance   an entry that instantiates a template, with overrides and additions
    Component  a component entry (`comp()` builds one from keyword fields)
    Ref        an object or component reference (`ref()`); the target may be a path or an Obj
    Asset      an asset by resource name (`asset()`)
    Binding    one entry of an event binding list (`bind()`), e.g. a button's onClick
    Scene      a scene file: its root objects
    Route      a level's centre line, to place things along it (`heading()`, `side()`, `ahead()`)

A template file is its root `Obj`. Field values are plain Python values (numbers, strings, bools,
lists, dicts for records) and the classes above; tuples are written as arrays.

How numbers and keys are laid out is the file's `Style`: each generator keeps the layout its
committed files have, so moving a generator onto the kit changes no file. New content should use
`Style()` (or `Style(transform_places=3)` for computed placements).

Before anything is written, every reference, binding target and override path in each file is
resolved against the file's own objects (template instances expanded from their template files):
a dangling path stops the generator with the file and the path named.
"""
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


# ----------------------------------------------------------------------------- values
def vec(*values, places=3):
    """Numbers rounded to `places` decimals, as floats: computed placements stay short in the files."""
    return [round(float(v), places) for v in values]


class Ref:
    """A reference to an object, or with `component` to a component on it.

    `target` is a path from a root of the file ("Canvas/Dashboard/Gear"; inside a template file
    relative to the template's root, "" being the root itself) or an `Obj` of the same file, whose
    path is worked out when the file is written.
    """

    def __init__(self, target, component=None):
        self.target = target
        self.component = component

    def to_json(self, paths):
        d = {"object": paths.path_of(self.target)}
        if self.component:
            d["component"] = self.component
        return d


def ref(target, component=None):
    """An object reference, or a component reference when `component` (a type name) is given."""
    return Ref(target, component)


class Asset:
    """An asset by resource name: a sound, texture, mesh, material, template or settings file."""

    def __init__(self, name):
        self.name = name

    def to_json(self, paths):
        return {"asset": self.name}


def asset(name):
    """The asset called `name`; the field's type says which kind it is."""
    return Asset(name)


class Binding:
    """One event binding: call `method` of the `component` on `target`, with `argument` as text."""

    def __init__(self, target, component, method, argument=None):
        self.target = target if isinstance(target, Ref) else Ref(target)
        self.component = component
        self.method = method
        self.argument = argument

    def to_json(self, paths):
        if self.argument is None:
            argument = ""
        elif isinstance(self.argument, bool):
            argument = "true" if self.argument else "false"
        else:
            argument = str(self.argument)
        return {"target": self.target.to_json(paths), "component": self.component, "method": self.method,
                "argument": argument}


def bind(target, component, method, argument=None):
    """A binding for a field such as a button's onClick: [bind("GameManager", "Flow", "Go", 3)]."""
    return Binding(target, component, method, argument)


# ----------------------------------------------------------------------------- objects
class Component:
    """A component entry: its registered type name, the fields to set, and whether it starts enabled.

    Only the fields given are written; the rest keep what the component's constructor gives them.
    Dotted names ("bikeSetting.maxSpeed") reach into records.
    """

    KEYS = ("type", "enabled", "fields")

    def __init__(self, type_name, fields=None, enabled=True, key_order=None):
        self.type = type_name
        self.fields = dict(fields or {})
        self.enabled = enabled
        self.key_order = key_order

    def set(self, **fields):
        """Sets (or replaces) fields; returns the component."""
        self.fields.update(fields)
        return self

    def disabled(self):
        """The component starts disabled; returns the component."""
        self.enabled = False
        return self

    def to_json(self, paths, style):
        d = {"type": self.type}
        if not self.enabled:
            d["enabled"] = False
        if self.fields:
            d["fields"] = value_json(self.fields, paths)
        return ordered(d, self.key_order or self.KEYS)


def comp(type_name, /, **fields):
    """A component of `type_name` with the keyword arguments as its fields."""
    return Component(type_name, fields)


class Obj:
    """An object entry of a scene or template file.

    `components` and `children` are lists (more can be added with `add_component()` and `add()`);
    `position`, `rotation` (Euler degrees, or a quaternion) and `scale` are local and left out when
    None. `key_order` keeps the key order of a file written before the kit (see `ordered()`).
    """

    KEYS = ("template", "name", "active", "tag", "layer", "position", "rotation", "scale", "overrides",
            "components", "children")

    def __init__(self, name, components=(), children=(), *, tag=None, layer=None, active=True,
                 position=None, rotation=None, scale=None, key_order=None):
        self.name = name
        self.components = list(components or ())
        self.children = list(children or ())
        self.tag = tag
        self.layer = layer
        self.active = active
        self.position = position
        self.rotation = rotation
        self.scale = scale
        self.key_order = key_order

    def add(self, *children):
        """Appends children (objects, instances or raw entries); returns the object."""
        self.children.extend(children)
        return self

    def add_component(self, *components):
        """Appends components; returns the object."""
        self.components.extend(components)
        return self

    def component(self, type_name):
        """The first component of `type_name` on this object, or None."""
        return next((c for c in self.components if isinstance(c, Component) and c.type == type_name), None)

    def child(self, path):
        """The descendant at `path` ("Dashboard/Gear") among the children given here, or None."""
        node = self
        for name in path.split("/") if path else []:
            node = next((c for c in node.children if isinstance(c, Obj) and c.name == name), None)
            if node is None:
                return None
        return node

    def _head(self, style):
        """The keys every entry shares: the name, the object's state and its transform."""
        d = {}
        if self.name is not None:
            d["name"] = self.name
        if self.tag:
            d["tag"] = self.tag
        if self.layer:
            d["layer"] = self.layer
        if not self.active:
            d["active"] = False
        for key in ("position", "rotation", "scale"):
            v = getattr(self, key)
            if v is not None:
                d[key] = style.transform(v)
        return d

    def to_json(self, paths, style):
        d = self._head(style)
        if self.components or style.empty_components:
            d["components"] = [entry_json(c, paths, style) for c in self.components]
        if self.children:
            d["children"] = [entry_json(c, paths, style) for c in self.children]
        return ordered(d, self.key_order or self.KEYS)


class Instance(Obj):
    """An entry instantiating the template `template` (content/templates/<template>.json).

    The name, tag, layer, active state and transform given here replace the template root's;
    `overrides` maps a path inside the template ("" for its root) to {component type: {field: value}};
    components and children given here are added to the instance's root.
    """

    def __init__(self, template, name=None, *, overrides=None, components=(), children=(), tag=None,
                 layer=None, active=True, position=None, rotation=None, scale=None, key_order=None):
        super().__init__(name, components, children, tag=tag, layer=layer, active=active, position=position,
                         rotation=rotation, scale=scale, key_order=key_order)
        self.template = template
        self.overrides = {path: {t: dict(f) for t, f in types.items()} for path, types in (overrides or {}).items()}

    def override(self, path, type_name, **fields):
        """Sets fields of the `type_name` component on the template's object at `path`; returns self."""
        self.overrides.setdefault(path, {}).setdefault(type_name, {}).update(fields)
        return self

    def to_json(self, paths, style):
        d = {"template": self.template}
        d.update(self._head(style))
        if self.overrides:
            d["overrides"] = value_json(self.overrides, paths)
        if self.components:
            d["components"] = [entry_json(c, paths, style) for c in self.components]
        if self.children:
            d["children"] = [entry_json(c, paths, style) for c in self.children]
        return ordered(d, self.key_order or self.KEYS)


class Scene:
    """A scene file: its root objects, in order."""

    def __init__(self, objects=()):
        self.objects = list(objects)

    def add(self, *objects):
        """Appends root objects; returns the scene."""
        self.objects.extend(objects)
        return self

    def find(self, path):
        """The object at `path` among the objects given here, or None."""
        first, _, rest = path.partition("/")
        root = next((o for o in self.objects if isinstance(o, Obj) and o.name == first), None)
        return root.child(rest) if root is not None and rest else root

    def to_json(self, style):
        paths = Paths(self.objects, in_template=False)
        return {"objects": [entry_json(o, paths, style) for o in self.objects]}


# ----------------------------------------------------------------------------- along a route
# A level's route is a centre line of points (x, z) joined by straight pieces. Headings are degrees
# about the vertical, 0 along +z and 90 along +x (what a rotation (0, h, 0) turns an object's forward
# axis to). A distance to the side is to the right of the heading when positive (+x when heading along
# +z), to the left when negative:
#
#     route = Route([(0, 0), (0, 160), (60, 440)])
#     p, h = route.at(250)                       # the point 250 m along, and the heading there
#     kerb = side(p, h, width / 2)               # the right edge of the road beside it
#     for p, h, piece, t in route.every(36):     # a point about every 36 m of each piece
#         ...
def heading(a, b):
    """The heading in degrees from point `a` to point `b`."""
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def side(p, h, d):
    """The point `d` metres to the right of `p` across heading `h` (to the left when `d` < 0)."""
    rad = math.radians(h)
    return (p[0] + math.cos(rad) * d, p[1] - math.sin(rad) * d)


def ahead(p, h, d):
    """The point `d` metres ahead of `p` along heading `h`."""
    rad = math.radians(h)
    return (p[0] + math.sin(rad) * d, p[1] + math.cos(rad) * d)


class Route:
    """A centre line through `points`; the pieces are the straight lines between neighbours."""

    def __init__(self, points):
        self.points = [tuple(p) for p in points]

    def pieces(self):
        """[(a, b)] for each straight piece, from the start."""
        return list(zip(self.points, self.points[1:]))

    def length(self):
        """The length of the whole route."""
        return sum(math.dist(a, b) for a, b in self.pieces())

    def heading_at_point(self, i):
        """The heading arriving at point `i` (leaving it, for the first point)."""
        if i == 0:
            return heading(self.points[0], self.points[1])
        return heading(self.points[i - 1], self.points[i])

    def at(self, d):
        """(point, heading) `d` metres along the route; past its end, the end point."""
        for a, b in self.pieces():
            length = math.dist(a, b)
            if d <= length:
                t = d / length
                return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), heading(a, b)
            d -= length
        return self.points[-1], heading(self.points[-2], self.points[-1])

    def every(self, step):
        """[(point, heading, piece index, t)] spaced evenly, about `step` metres apart, on each piece.

        Each piece gets at least one point (at its start); its end is the next piece's start.
        """
        out = []
        for i, (a, b) in enumerate(self.pieces()):
            n = max(1, int(math.dist(a, b) // step))
            for k in range(n):
                t = k / n
                out.append(((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), heading(a, b), i, t))
        return out

    def distance_to(self, p):
        """How far `p` is from the nearest point of the route."""
        best = 1e9
        for (ax, az), (bx, bz) in self.pieces():
            dx, dz = bx - ax, bz - az
            length2 = dx * dx + dz * dz
            t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / length2)) if length2 else 0.0
            best = min(best, math.dist(p, (ax + dx * t, az + dz * t)))
        return best

    def bounds(self):
        """(min x, min z, max x, max z) of the route's points."""
        xs = [p[0] for p in self.points]
        zs = [p[1] for p in self.points]
        return min(xs), min(zs), max(xs), max(zs)


# ----------------------------------------------------------------------------- writing JSON
def ordered(d, keys):
    """`d` with its keys in the order of `keys`; keys not listed follow in the order they were added.

    Files written before the kit list some keys in other orders; an entry built with `key_order`
    reproduces its file's order so regenerating it changes nothing.
    """
    out = {k: d[k] for k in keys if k in d}
    out.update((k, v) for k, v in d.items() if k not in out)
    return out


def entry_json(entry, paths, style):
    """An object or component entry; a raw dict is written as it is (kit values inside it converted)."""
    if isinstance(entry, dict):
        return value_json(entry, paths)
    return entry.to_json(paths, style)


def value_json(v, paths):
    """A field value as JSON: references, assets and bindings become their JSON shapes."""
    if isinstance(v, (Ref, Asset, Binding)):
        return v.to_json(paths)
    if isinstance(v, dict):
        return {k: value_json(x, paths) for k, x in v.items()}
    if isinstance(v, (list, tuple)):
        return [value_json(x, paths) for x in v]
    return v


class Paths:
    """The paths of a file's objects, to write references given as objects."""

    def __init__(self, roots, in_template):
        self._paths = {}
        if in_template:
            self._paths[id(roots[0])] = ""
            self._index(roots[0].children, "")
        else:
            self._index(roots, None)

    def _index(self, entries, parent):
        """`parent` is the path of the entries' parent: None for a scene's roots, "" for a template's
        root, False when the parent cannot be reached by a path."""
        taken = set()
        for o in entries:
            if not isinstance(o, Obj):
                continue
            if parent is False or o.name in taken:
                path = False  # the first object of a name wins; a later one has no path
            else:
                path = f"{parent}/{o.name}" if parent else o.name
            taken.add(o.name)
            self._paths.setdefault(id(o), path)
            self._index(o.children, path)

    def path_of(self, target):
        if isinstance(target, str):
            return target
        path = self._paths.get(id(target), False)
        if path is False:
            raise ValueError(f"reference to object {getattr(target, 'name', target)!r}: "
                             "not reachable by a path in this file")
        return path


class Style:
    """How a generator lays out its files.

    transform_places   None writes position/rotation/scale numbers as given; a number rounds each to
                       that many decimals, as floats (what `vec()` does)
    empty_components   write "components": [] on plain objects without components
    text               the function turning the file's JSON into its text (`indented_text` or
                       `compact_text`)
    """

    def __init__(self, transform_places=None, empty_components=False, text=None):
        self.transform_places = transform_places
        self.empty_components = empty_components
        self.text = text or indented_text

    def transform(self, v):
        if self.transform_places is None:
            return list(v)
        return vec(*v, places=self.transform_places)


def indented_text(doc):
    """One key or element a line, one space of indent a level, non-ASCII escaped."""
    return json.dumps(doc, indent=1) + "\n"


def _round_half_away(x):
    f = math.floor(abs(x))
    if abs(x) - f >= 0.5:
        f += 1
    return math.copysign(f, x)


def tidy_numbers(v, places=4):
    """Floats rounded to `places` decimals (halves away from zero); everything else as it is."""
    if isinstance(v, float):
        scale = 10.0 ** places
        return _round_half_away(v * scale) / scale
    if isinstance(v, dict):
        return {k: tidy_numbers(x, places) for k, x in v.items()}
    if isinstance(v, list):
        return [tidy_numbers(x, places) for x in v]
    return v


def _compact_lines(v, depth, out):
    pad, inner = "  " * depth, "  " * (depth + 1)
    flat = lambda x: json.dumps(x, separators=(",", ":"), ensure_ascii=False)  # noqa: E731
    if isinstance(v, dict):
        # References and other small records read best on one line.
        if len(v) <= 2 and not any(isinstance(x, (dict, list)) for x in v.values()):
            out.append(flat(v))
            return
        out.append("{\n")
        for i, (k, x) in enumerate(v.items()):
            out.append((",\n" if i else "") + inner + json.dumps(k, ensure_ascii=False) + ": ")
            _compact_lines(x, depth + 1, out)
        out.append("\n" + pad + "}")
    elif isinstance(v, list):
        if not any(isinstance(x, (dict, list)) for x in v):
            out.append(flat(v))
            return
        out.append("[\n")
        for i, x in enumerate(v):
            out.append((",\n" if i else "") + inner)
            _compact_lines(x, depth + 1, out)
        out.append("\n" + pad + "]")
    else:
        out.append(flat(v))


def compact_text(doc):
    """Floats to 4 decimals, arrays of plain values and records of up to two plain values on one line,
    everything else indented by two spaces a level."""
    out = []
    _compact_lines(tidy_numbers(doc), 0, out)
    return "".join(out) + "\n"


def file_json(content, style):
    """The JSON of a file's content: a Scene, a template's root Obj, or raw JSON (a dict)."""
    if isinstance(content, Scene):
        return content.to_json(style)
    if isinstance(content, Obj):
        return content.to_json(Paths([content], in_template=True), style)
    return content


# ----------------------------------------------------------------------------- checking references
class _Node:
    """An object of a file with its templates expanded: name, component types, children."""

    def __init__(self, name):
        self.name = name
        self.types = []
        self.children = []

    def child(self, path):
        node = self
        for name in path.split("/") if path else []:
            node = next((c for c in node.children if c.name == name), None)
            if node is None:
                return None
        return node


class References:
    """Resolves the references of generated files; templates come from this run's outputs or disk.

    A component reference or binding needs a component of exactly the named type on its object: the
    kit does not know the game's class tree, so name the type the object carries.
    """

    def __init__(self, outputs=None, root=ROOT):
        self.outputs = outputs or {}
        self.root = root
        self._templates = {}

    def template_json(self, name):
        rel = f"content/templates/{name}.json"
        if rel in self.outputs:
            return self.outputs[rel]
        if name not in self._templates:
            with open(os.path.join(self.root, rel)) as f:
                self._templates[name] = json.load(f)
        return self._templates[name]

    def expand(self, entry, seen=()):
        """The tree of one object entry, template instances expanded."""
        if "template" in entry:
            name = entry["template"]
            if name in seen:
                raise ValueError(f"template {name!r} uses itself")
            node = self.expand(self.template_json(name), seen + (name,))
            if "name" in entry:
                node.name = entry["name"]
        else:
            node = _Node(entry.get("name"))
        node.types += [c.get("type") for c in entry.get("components", [])]
        node.children += [self.expand(c, seen) for c in entry.get("children", [])]
        return node

    def problems(self, doc, in_template):
        """Every reference, binding and override path of the file `doc` that does not resolve."""
        if in_template:
            root = self.expand(doc)
            resolve = root.child
        else:
            roots = [self.expand(o) for o in doc.get("objects", [])]

            def resolve(path):
                first, _, rest = path.partition("/")
                top = next((r for r in roots if r.name == first), None)
                return top.child(rest) if top is not None and rest else top
        out = []

        def need(path, type_name, where):
            node = resolve(path)
            if node is None:
                out.append(f"{where}: no object \"{path}\"")
            elif type_name and type_name not in node.types:
                out.append(f"{where}: object \"{path}\" has no {type_name}")

        def values(v, where):
            if isinstance(v, dict):
                if set(v) <= {"object", "component"} and isinstance(v.get("object"), str):
                    need(v["object"], v.get("component"), where)
                    return
                if {"target", "component", "method"} <= set(v) and isinstance(v["target"], dict):
                    need(v["target"].get("object", ""), v["component"], where)
                    return
                for k, x in v.items():
                    values(x, f"{where}.{k}")
            elif isinstance(v, list):
                for x in v:
                    values(x, where)

        def walk(entry, path):
            where = f"object \"{path}\""
            for c in entry.get("components", []):
                values(c.get("fields", {}), f"{where} {c.get('type')}")
            if "template" in entry:
                inner = self.expand(entry)
                for opath, types in entry.get("overrides", {}).items():
                    target = inner.child(opath)
                    for type_name, fields in types.items():
                        if target is None:
                            out.append(f"{where} overrides: no object \"{opath}\" in template {entry['template']}")
                        elif type_name not in target.types:
                            out.append(f"{where} overrides: \"{opath}\" has no {type_name}")
                        values(fields, f"{where} overrides \"{opath}\" {type_name}")
            for c in entry.get("children", []):
                walk(c, f"{path}/{c.get('name')}" if path else c.get("name"))

        if in_template:
            walk(doc, "")
        else:
            for o in doc.get("objects", []):
                walk(o, o.get("name"))
        return out


# ----------------------------------------------------------------------------- files
def render(content, style):
    """The bytes of one output: bytes as they are, text encoded, a Scene/Obj/raw JSON laid out."""
    if isinstance(content, bytes):
        return content
    if isinstance(content, str):
        return content.encode()
    return style.text(file_json(content, style)).encode()


def stale_files(wanted, root=ROOT):
    """[(relative path, "missing" or "differs")] for each output whose committed file is not `wanted`."""
    out = []
    for rel, data in wanted.items():
        path = os.path.join(root, rel)
        if not os.path.exists(path):
            out.append((rel, "missing"))
            continue
        with open(path, "rb") as f:
            if f.read() != data:
                out.append((rel, "differs"))
    return out


def main(files, argv=None, style=None, root=ROOT, tool=None):
    """Writes `files` ({path relative to the repository: content}) or, with --check, checks them.

    Content is a Scene, a template's root Obj, raw JSON (a dict), text or bytes. Without --check the
    files that differ are written and named; with --check nothing is written and, when any file is
    missing or differs, each is named and the result is 1. Dangling references stop both, with 1.
    Returns the exit code.
    """
    argv = sys.argv[1:] if argv is None else argv
    tool = tool or os.path.relpath(os.path.abspath(sys.argv[0]), root)
    style = style or Style()
    unknown = [a for a in argv if a != "--check"]
    if unknown:
        print(f"usage: {tool} [--check]   (unknown: {' '.join(unknown)})", file=sys.stderr)
        return 2
    check = "--check" in argv
    docs = {rel: file_json(c, style) for rel, c in files.items() if not isinstance(c, (bytes, str))}
    refs = References({rel: d for rel, d in docs.items() if rel.startswith("content/templates/")}, root)
    problems = []
    for rel, doc in docs.items():
        problems += [f"{rel}: {p}" for p in refs.problems(doc, in_template="objects" not in doc)]
    if problems:
        print(f"{tool}: dangling references, nothing written:", *problems, sep="\n  ", file=sys.stderr)
        return 1
    wanted = {rel: (style.text(docs[rel]).encode() if rel in docs else render(c, style)) for rel, c in files.items()}
    stale = stale_files(wanted, root)
    if check:
        if stale:
            print(f"{tool}: generated files out of date (run python3 {tool} and commit them):",
                  *[f"{rel} ({why})" for rel, why in stale], sep="\n  ", file=sys.stderr)
            return 1
        return 0
    for rel, _ in stale:
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(wanted[rel])
        print("wrote", rel)
    return 0
