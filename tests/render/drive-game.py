#!/usr/bin/python3
"""Plays half of the game in its window as a player would, through the X server's own input (XTEST).

Usage: drive-game.py PART MAZE_SCENE GAME [ARGS...]

PART is "bedroom" (from the bedroom, GAME started with --scene 2, until the maze has loaded), "maze"
(from the maze, --scene 3, until the end scene has loaded) or "end" (from the end scene, --scene 4,
to the main menu). The three parts make the whole game, and each runs in its own window, so they
can run side by side.

Starts GAME ARGS, which must write a trace file (--trace FILE) with the watches below, and steers
closed-loop from what the trace says: a real clock makes every frame's length differ, so nothing
is timed open-loop. The bedroom: the hint closed with the mouse, the phone answered, the developer
overlay and the pause menu opened and closed, the door opened; the loading screens pressed
through; the maze's tutorial paged through, a way walked to the keypad and the exit door, away
from the creature; the end scene; the title's press in the main menu. Then a TERM ends the game,
as Ctrl-C would. Exits with the game's own code, or 1 with a message naming the step that did not
happen.

The trace gives the harness's view: watched flags (--watch), where the player, the view and the
creature are (@PATH.position, @PATH.rotation), the door code (which a player reads off the
walls). The maze's grid comes from its scene file.
"""

import collections
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import time

PLAYER = "@Player.position"
YAW = "@Player.rotation"
EYE = "@Player/CameraRootParent/CameraRoot/CameraTarget.position"  # where the view ray starts
VIEW = "@Player/CameraRootParent/CameraRoot/CameraTarget.rotation"  # and where it points
CREATURE = "@Creature.position"
KEYS = "@Level/Keypad/Keys/Key"  # + the key's name (0..9, C, OK) + ".position"
EXIT_DOOR = "@Level/ExitDoor/Hinge/Leaf.position"
PHONE = "@Nightstand/Phone.position"
BEDROOM_DOOR = "@DoorWay/Hinge/Door.position"

STEP_TIMEOUT = 120  # seconds of the real clock for one step: a loaded machine is slow, not stuck


class Failed(Exception):
    """A step that did not happen: the message names it."""


class Danger(Exception):
    """The creature came near while the player stood at something: run, then come back."""


class Trace:
    """The game's trace file, read as it grows: the latest value of every watch and the events."""

    def __init__(self, path):
        self.path = path
        self.file = None
        self.partial = ""
        self.values = {}  # watch key -> latest value (of any instance)
        self.objects = {}  # (watch key, object path) -> latest value
        self.scenes = []  # build indices in activation order
        self.active = {}  # object path -> latest own active flag
        self.logs = set()

    def poll(self):
        if self.file is None:
            if not os.path.exists(self.path):
                return
            self.file = open(self.path, encoding="utf-8")
        text = self.partial + self.file.read()
        lines = text.split("\n")
        self.partial = lines.pop()  # a line is whole once its newline is there
        for line in lines:
            if line:
                self.take(json.loads(line))

    def take(self, e):
        ev = e.get("ev")
        if ev == "scene":
            self.scenes.append(e["index"])
            # Objects of the old scene are gone; its statics stay.
            self.values = {k: v for k, v in self.values.items() if not k.startswith("@")}
            self.objects = {}
        elif ev == "watch":
            self.values[e["key"]] = e["value"]
            self.objects[(e["key"], e.get("obj"))] = e["value"]
        elif ev == "active":
            self.active[e["obj"]] = e["on"]
        elif ev == "log":
            self.logs.add(e["msg"])

    def scene(self):
        return self.scenes[-1] if self.scenes else None

    def get(self, key):
        return self.values.get(key)


class Driver:
    def __init__(self, game, trace, maze, size):
        self.game = game
        self.trace = trace
        self.maze = maze
        self.size = size  # the window's, in pixels
        self.window = None
        self.held = set()
        self.watchful = False  # whether the creature's coming ends what the player is doing
        # Degrees per pixel of mouse motion (0.1 x 1.7 x the default sensitivity 0.5), refined as it goes.
        self.gain = {"x": 0.085, "y": 0.085}

    # --- the X side -------------------------------------------------------------------------
    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=False, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10)

    def focus(self):
        # A slow machine may take seconds to open the window, and one found while SDL sets up its
        # GL context may be gone a moment later.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.alive()
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.game.pid),
                                    "--name", "Nightcall"], capture_output=True, text=True).stdout.split()
            if found:
                self.window = found[-1]
                if subprocess.run(["timeout", "5", "xdotool", "windowfocus", "--sync", self.window],
                                  capture_output=True).returncode == 0:
                    return
            time.sleep(0.5)
        raise Failed("the game's window never took the focus")

    def hold(self, *keys):
        """Holds exactly these keys (of the moving ones), releasing the others."""
        wanted = set(keys)
        for k in sorted(self.held - wanted):
            self.xdo("keyup", k)
        for k in sorted(wanted - self.held):
            self.xdo("keydown", k)
        self.held = wanted

    def tap(self, key):
        self.xdo("key", key)

    def click(self, x, y):
        self.xdo("mousemove", "--window", self.window, x, y)
        time.sleep(0.2)
        self.xdo("click", 1)

    # --- waiting on the game ------------------------------------------------------------------
    def alive(self):
        if self.game.poll() is not None:
            raise Failed("the game ended by itself with %d" % self.game.returncode)

    def pump(self, seconds=0.03):
        time.sleep(seconds)
        self.alive()
        self.trace.poll()
        if self.trace.get("NpcAI.isKilling") is True:
            raise Failed("the creature caught the player")
        if self.watchful and self.maze.danger():
            raise Danger()

    def wait(self, what, test, timeout=STEP_TIMEOUT):
        deadline = time.monotonic() + timeout
        while not test():
            if time.monotonic() > deadline:
                raise Failed("waited %d s for %s" % (timeout, what))
            self.pump()

    def settle(self, keys, timeout=1.0):
        """Waits for watched values to change and come to rest: a motion sent may reach the game
        split over two frames, and a frame's length is anyone's guess on a loaded machine."""
        before = [self.trace.get(k) for k in keys]
        deadline = time.monotonic() + timeout
        while [self.trace.get(k) for k in keys] == before and time.monotonic() < deadline:
            self.pump()
        last, still = None, 0
        while still < 3 and time.monotonic() < deadline + timeout:
            now = [self.trace.get(k) for k in keys]
            still = still + 1 if now == last else 0
            last = now
            self.pump()

    def seconds(self, s):
        end = time.monotonic() + s
        while time.monotonic() < end:
            self.pump()

    def press_until(self, key, what, test, every=1.0):
        """Presses a key once a second of real time until the game shows what it did."""
        deadline = time.monotonic() + STEP_TIMEOUT
        while not test():
            if time.monotonic() > deadline:
                raise Failed("pressed %s for %d s and %s never happened" % (key, STEP_TIMEOUT, what))
            self.tap(key)
            end = time.monotonic() + every
            while time.monotonic() < end and not test():
                self.pump()

    # --- the player's view --------------------------------------------------------------------
    def yaw(self):
        """The body's heading, which walking follows."""
        return self.trace.get(YAW)[1]

    def view(self):
        """The view ray's yaw and pitch (positive down): the camera rig adds its own turn to the
        body's and the controller's."""
        x, y, _ = self.trace.get(VIEW)
        return self.angle(y), self.angle(x)

    def where(self):
        p = self.trace.get(PLAYER)
        return p[0], p[2]

    @staticmethod
    def angle(a):
        return (a + 180.0) % 360.0 - 180.0

    def heading_to(self, x, z):
        px, pz = self.where()
        return math.degrees(math.atan2(x - px, z - pz))

    def turn(self, dyaw, dpitch):
        """One mouse motion for a turn, by the gain learnt so far (never a jump of a whole screen)."""
        dx = max(-400, min(400, round(dyaw / self.gain["x"])))
        dy = max(-400, min(400, round(dpitch / self.gain["y"])))
        if dx or dy:
            self.xdo("mousemove_relative", "--", dx, dy)
        return dx, dy

    def face(self, yaw, pitch, tolerance=0.6):
        """Turns the view to a yaw and pitch (degrees), closed-loop: moves, looks, learns the gain."""
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            now = self.view()
            ey, ep = self.angle(yaw - now[0]), pitch - now[1]
            if abs(ey) <= tolerance and abs(ep) <= tolerance:
                # Only a view at rest counts: motion still on its way would carry it on.
                self.settle([VIEW], timeout=0.3)
                if self.view() == now:
                    return
                continue
            if time.monotonic() > deadline:
                raise Failed("could not turn the view to yaw %.1f pitch %.1f" % (yaw, pitch))
            dx, dy = self.turn(ey if abs(ey) > tolerance else 0, ep if abs(ep) > tolerance else 0)
            self.settle([VIEW])
            after = self.view()
            self.learn("x", dx, self.angle(after[0] - now[0]))
            self.learn("y", dy, after[1] - now[1])

    def learn(self, axis, pixels, turned):
        # Large motions only: a few pixels' turn is mostly rounding. The pitch stops at its clamp.
        if abs(pixels) >= 20 and turned * pixels > 0:
            self.gain[axis] = 0.5 * self.gain[axis] + 0.5 * turned / pixels

    def aim(self, target, tolerance=0.6):
        """Faces the view ray (from the camera target) toward a point."""
        eye = self.trace.get(EYE)
        dx, dy, dz = target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]
        yaw = math.degrees(math.atan2(dx, dz))
        pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))  # positive tilts down
        self.face(yaw, pitch, tolerance)

    def use(self, target, what, test):
        """Aims at an object and presses E until the game shows it worked."""
        self.wait("the position of " + what, lambda: self.trace.get(target) is not None)
        deadline = time.monotonic() + STEP_TIMEOUT
        while not test():
            if time.monotonic() > deadline:
                raise Failed("using %s never worked" % what)
            self.aim(self.trace.get(target))
            self.tap("e")
            end = time.monotonic() + 0.5
            while time.monotonic() < end and not test():
                self.pump()

    # --- walking the maze ----------------------------------------------------------------------
    def walk_to(self, x, z, tolerance, sprint, stop_when=lambda: False):
        """Walks toward a point, steering as it goes; stops to turn when the heading is far off."""
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            px, pz = self.where()
            distance = math.hypot(x - px, z - pz)
            if distance <= tolerance:
                return
            if time.monotonic() > deadline:
                raise Failed("could not walk to (%.2f, %.2f)" % (x, z))
            if stop_when():
                return
            error = self.angle(self.heading_to(x, z) - self.yaw())
            if abs(error) > 25:
                self.hold()
                self.face(self.heading_to(x, z), 0, tolerance=8)
                continue
            self.hold(*(["shift"] if sprint and distance > 3 else ["w"]))
            if abs(error) > 2:
                self.turn(error, 0)
            self.pump()

    # --- the whole game ------------------------------------------------------------------------
    def loading_screen(self, then):
        self.wait("the loading screen", lambda: self.trace.scene() == 5)
        self.press_until("space", "the scene after the loading screen", lambda: self.trace.scene() == then)

    def bedroom(self):
        self.wait("the bedroom", lambda: self.trace.scene() == 2)
        self.wait("the opening's end", lambda: self.trace.get("StartBedRoomSceneManager.isStartSceneEnd"))
        self.wait("the first-time hint", lambda: self.trace.active.get("Hints/FirstTimeHint"))
        self.focus()  # the scene is up: the window that shows it has the focus
        # Its close button, from the layout: 260x76 at 36 above the foot of a 820x360 panel in
        # the middle of a 1920x1080 canvas, scaled to the window.
        width, height = self.size
        scale = math.sqrt(width / 1920 * height / 1080)
        self.press_clicks(width / 2, height / 2 + (180 - 36 - 38) * scale,
                          "the hint closed", lambda: not self.trace.active.get("Hints/FirstTimeHint"))
        self.wait("the phone's ring", lambda: self.trace.get("SmartPhoneManager.canInteractWithPhone"))
        self.use(PHONE, "the phone", lambda: self.trace.get("SmartPhoneManager.callon"))
        self.pause_with_the_overlay()
        self.wait("the call's end", lambda: self.trace.get("SmartPhoneManager.callEnd"), timeout=180)
        self.wait("the door", lambda: self.trace.get("BedRoomDoorManager.canInteractWithDoor"))
        self.use(BEDROOM_DOOR, "the bedroom door", lambda: self.trace.get("BedRoomDoorManager.isDoorOpen"))

    def pause_with_the_overlay(self):
        """The developer overlay on, the pause menu opened and closed under it, the overlay off."""
        menu = "PauseMenu/Menu"
        self.press_until("F3", "the developer overlay", lambda: "developer overlay on" in self.trace.logs)
        self.press_until("Escape", "the pause menu", lambda: self.trace.active.get(menu))
        self.press_until("Escape", "the pause menu's close", lambda: not self.trace.active.get(menu))
        self.press_until("F3", "the overlay's close", lambda: "developer overlay off" in self.trace.logs)

    def press_clicks(self, x, y, what, test):
        deadline = time.monotonic() + STEP_TIMEOUT
        while not test():
            if time.monotonic() > deadline:
                raise Failed("clicked for %s and it never happened" % what)
            self.click(round(x), round(y))
            self.seconds(0.5)

    def backroom(self):
        self.wait("the maze", lambda: self.trace.scene() == 3)
        self.wait("the tutorial", lambda: self.trace.get("TutoManager.canShowTuto"), timeout=180)
        self.press_until("space", "the tutorial's end", lambda: self.trace.get("TutoManager.isTutoEnd"))
        self.wait("control", lambda: self.trace.get("FirstPersonController.canMove"))
        self.wait("the door code", lambda: len(self.trace.get("keypadManager.doorKeyCode") or "") == 4)
        self.at_cell(self.maze.keypad, self.type_code)
        self.at_cell(self.maze.exit, lambda: self.use(EXIT_DOOR, "the exit door",
                                                      lambda: self.trace.get("PlayerRaycast.isOpenTheExitDoor")))

    def at_cell(self, cell, action):
        """Walks to a cell and does something there; runs from the creature and comes back as often
        as it interrupts."""
        deadline = time.monotonic() + 4 * STEP_TIMEOUT
        while True:
            if time.monotonic() > deadline:
                raise Failed("the creature kept the player from the cell %s" % (cell,))
            self.maze.go(cell)
            self.hold()
            self.watchful = True
            try:
                action()
                return
            except Danger:
                pass
            finally:
                self.watchful = False

    def type_code(self):
        """Types the door code on the keypad as its display shows it, clearing a wrong or partial
        entry (one left by a run from the creature), then OK."""
        code = self.trace.get("keypadManager.doorKeyCode")
        display = lambda: self.trace.objects.get(("WorldTextLabel.text", "Level/Keypad/Display/NumPad"))
        self.wait("the keypad's display", lambda: display() is not None)
        while display() != code:
            before = display()
            typed = "" if before == "____" else before
            key = code[len(typed)] if code.startswith(typed) else "C"
            self.use(KEYS + key + ".position", "the keypad's " + key, lambda: display() != before)
        self.use(KEYS + "OK.position", "the keypad's OK", lambda: self.trace.get("keypadManager.isOpen"))

    def run(self, part):
        if part == "bedroom":
            self.bedroom()
            self.loading_screen(3)
        elif part == "maze":
            self.wait("the maze", lambda: self.trace.scene() == 3)
            self.focus()
            self.backroom()
            self.loading_screen(4)
        else:
            self.wait("the end scene", lambda: self.trace.scene() == 4)
            self.focus()
            self.loading_screen(1)
            self.press_until("space", "the main menu's main page", lambda: self.trace.active.get("Canvas/Menu/Main"))
        self.seconds(1.0)


class Maze:
    """The maze's grid from its scene file: cells, the way between them, the creature's reach."""

    def __init__(self, scene_file):
        with open(scene_file, encoding="utf-8") as f:
            scene = json.load(f)
        builder = next(c for o in scene["objects"] for c in o.get("components", [])
                       if c["type"] == "MazeBuilder")
        self.grid = builder["layout"]
        self.cell = builder["cellSize"]
        self.keypad = self.find("K")
        self.exit = self.find("X")
        self.driver = None  # the player who walks it

    def find(self, mark):
        return next((r, c) for r, row in enumerate(self.grid) for c, ch in enumerate(row) if ch == mark)

    def open(self, cell):
        r, c = cell
        return 0 <= r < len(self.grid) and 0 <= c < len(self.grid[r]) and self.grid[r][c] != "#"

    def centre(self, cell):
        return (cell[1] + 0.5) * self.cell, (cell[0] + 0.5) * self.cell

    def cell_at(self, x, z):
        return int(z // self.cell), int(x // self.cell)

    def neighbours(self, cell):
        r, c = cell
        for n in ((r - 1, c), (r + 1, c), (r, c - 1), (r, c + 1)):
            if self.open(n):
                yield n

    def distances(self, start, blocked=frozenset()):
        far = {start: 0}
        queue = collections.deque([start])
        while queue:
            cell = queue.popleft()
            for n in self.neighbours(cell):
                if n not in far and n not in blocked:
                    far[n] = far[cell] + 1
                    queue.append(n)
        return far

    # The creature sees 9 m through walls, chases at 4.4 m/s and gives up at 18 m; the player
    # sprints at 8. Run when it is this near (walking cells, or metres through the walls), and take
    # no way that passes nearer than a little more.
    RUN_CELLS, RUN_METRES = 6, 11.0
    KEEP_CELLS, KEEP_METRES = 8, 13.0

    def creature(self):
        at = self.driver.trace.get(CREATURE)
        return (at[0], at[2]) if at else None

    def reach(self):
        """Walking cells from the creature to every cell, and where it stands."""
        at = self.creature()
        return (self.distances(self.cell_at(*at)), at) if at else ({}, None)

    def near(self, cell, reach, at, cells, metres):
        if at is None:
            return False
        x, z = self.centre(cell)
        return reach.get(cell, 99) < cells or math.hypot(x - at[0], z - at[1]) < metres

    def danger(self):
        reach, at = self.reach()
        px, pz = self.driver.where()
        return reach.get(self.cell_at(px, pz), 99) < self.RUN_CELLS or (
            at is not None and math.hypot(px - at[0], pz - at[1]) < self.RUN_METRES)

    def way(self, start, goal, reach, at):
        """The cells from start to goal that keep away from the creature, or None."""
        back = {start: None}
        queue = collections.deque([start])
        while queue:
            cell = queue.popleft()
            if cell == goal:
                path = []
                while cell is not None:
                    path.append(cell)
                    cell = back[cell]
                return path[::-1]
            for n in self.neighbours(cell):
                if n not in back and not self.near(n, reach, at, self.KEEP_CELLS, self.KEEP_METRES):
                    back[n] = cell
                    queue.append(n)
        return None

    def flee(self, here, reach, at):
        """The next cell away from the creature: farther from it by walking, with the most room
        behind it (a dead end is where a chase ends), then farther through the walls."""
        def room(n):
            return max(reach.get(c, 99) for c in self.distances(n, blocked={here}))

        def metres(n):
            x, z = self.centre(n)
            return math.hypot(x - at[0], z - at[1])

        return max(self.neighbours(here),
                   key=lambda n: (reach.get(n, 99) > reach.get(here, 99), room(n), metres(n)))

    def go(self, goal):
        """Walks to a cell's centre along the corridors, a stretch at a time, replanning as the
        creature moves: away from it while it is near, a way round it, or a wait out of its reach."""
        driver = self.driver
        deadline = time.monotonic() + 3 * STEP_TIMEOUT
        while True:
            if time.monotonic() > deadline:
                raise Failed("never reached the maze cell %s" % (goal,))
            here = self.cell_at(*driver.where())
            reach, at = self.reach()
            if self.danger():
                x, z = self.centre(self.flee(here, reach, at))
                driver.walk_to(x, z, 0.8, sprint=True)
                continue
            if here == goal:
                gx, gz = self.centre(goal)
                driver.walk_to(gx, gz, 0.3, sprint=False, stop_when=self.danger)
                if not self.danger():
                    return
                continue
            path = self.way(here, goal, reach, at)
            if path is None:  # the creature stands in the way: wait out of its reach
                driver.hold()
                driver.pump(0.1)
                continue
            x, z = self.centre(self.straight(path))
            driver.walk_to(x, z, 0.6, sprint=True, stop_when=lambda: self.danger() or self.blocked(goal))

    def blocked(self, goal):
        """Whether the creature has come onto the way ahead."""
        reach, at = self.reach()
        return self.way(self.cell_at(*self.driver.where()), goal, reach, at) is None

    @staticmethod
    def straight(path):
        """The farthest cell of the path along the row or column of its first step."""
        axis = 0 if path[1][0] == path[0][0] else 1
        end = 1
        while end + 1 < len(path) and path[end + 1][axis] == path[0][axis]:
            end += 1
        return path[end]


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("bedroom", "maze", "end"):
        print("usage: drive-game.py bedroom|maze|end MAZE_SCENE GAME [ARGS...]", file=sys.stderr)
        return 2
    if shutil.which("xdotool") is None:
        print("drive-game: xdotool is missing (tools/install-deps installs it)", file=sys.stderr)
        return 127
    part = sys.argv[1]
    maze = Maze(sys.argv[2])
    args = sys.argv[3:]
    trace_path = args[args.index("--trace") + 1]
    size = args[args.index("--size") + 1] if "--size" in args else "1280x720"
    game = subprocess.Popen(args)
    driver = Driver(game, Trace(trace_path), maze, tuple(int(v) for v in size.split("x")))
    maze.driver = driver
    try:
        driver.run(part)
    except Failed as e:
        print("drive-game: %s (scenes so far: %s)" % (e, driver.trace.scenes), file=sys.stderr)
        if game.poll() is None:
            game.send_signal(signal.SIGTERM)
            game.wait()
        return 1
    finally:
        driver.hold()
    game.send_signal(signal.SIGTERM)
    return game.wait()


if __name__ == "__main__":
    sys.exit(main())
