"""The small pieces every dressed object is made of: a built-in mesh in a colour and box colliders."""
import os
import sys

sys.dont_write_bytecode = True  # leave no cache beside the kit
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenekit"))
import scenekit as sk  # noqa: E402
from scenekit import comp, vec  # noqa: E402

# The engine's "ignore raycast" layer. The riding camera's line of sight does not see it, so the
# volumes a rider passes through (pick-ups, marks, hazard and mission volumes) and what rides or
# walks by stand on it: the camera is not pulled in to the rider's back each time one comes between
# them. Their rules still answer.
SEE_THROUGH = 2


def mesh(shape, color):
    return comp("MeshRenderer", builtin=shape, color=vec(*color))


def box_collider(size, trigger=False, center=None):
    f = {"size": vec(*size)}
    if trigger:
        f["isTrigger"] = True
    if center:
        f["center"] = vec(*center)
    return sk.Component("BoxCollider", f)
