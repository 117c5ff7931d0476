"""The bedroom's phone, lying face up: the body, and three screens the game switches between
(dark glass, the incoming call, the call in progress)."""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path[:0] = [str(HERE / "lib"), str(HERE)]
import numpy as np  # noqa: E402
import pipeline  # noqa: E402
import bedroom_kit as kit  # noqa: E402

rng = pipeline.begin(seed=31)

W, L, T = 0.074, 0.156, 0.009        # width (X), length (Z), thickness (Y) in metres
SCREEN_W, SCREEN_L = 0.066, 0.146
PX_W, PX_H = 256, 512

SEGMENTS = {"0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg", "5": "acdfg", "7": "abc"}


def backdrop(top, bottom):
    t = np.linspace(0, 1, PX_H)[:, None, None]
    pic = np.array(top) * (1 - t) + np.array(bottom) * t
    return np.repeat(pic, PX_W, axis=1) * (0.92 + 0.08 * kit.smooth_noise(rng, PX_W, 3)[:PX_H // 2].repeat(2, 0)[..., None])


def caller(pic, cy, r):
    kit.disc(pic, PX_W / 2, cy, r, (0.30, 0.33, 0.42))
    kit.disc(pic, PX_W / 2, cy - r * 0.22, r * 0.38, (0.72, 0.74, 0.82))   # head
    body = pic.copy()
    kit.disc(body, PX_W / 2, cy + r * 0.78, r * 0.62, (0.72, 0.74, 0.82))  # shoulders
    h, w, _ = pic.shape
    y, x = np.mgrid[0:h, 0:w]
    inside = (np.hypot(x - PX_W / 2, y - cy) < r - 1.5)[..., None]
    pic[:] = np.where(inside, body, pic)


def handset(pic, cx, cy, r, colour, hang_up=False):
    kit.disc(pic, cx, cy, r, colour)
    white = (0.97, 0.97, 0.97)
    tilt = 0.0 if hang_up else 0.35 * r
    kit.disc(pic, cx - r * 0.42, cy - tilt * 0.5 + r * 0.05, r * 0.2, white)
    kit.disc(pic, cx + r * 0.42, cy + tilt * 0.5 + r * 0.05, r * 0.2, white)
    for i in range(9):
        s = i / 8
        kit.disc(pic, cx + (s - 0.5) * r * 0.84, cy - r * 0.12 + (s - 0.5) * tilt - r * 0.12 * np.sin(np.pi * s),
                 r * 0.1, white)


def digits(pic, text, x, y, h, colour):
    """Seven-segment figures, the way a call timer reads at a glance."""
    w, t = h * 0.5, max(2, h * 0.12)
    for ch in text:
        if ch == ":":
            kit.rect(pic, x + w * 0.2, y + h * 0.25, x + w * 0.2 + t, y + h * 0.25 + t, colour)
            kit.rect(pic, x + w * 0.2, y + h * 0.7, x + w * 0.2 + t, y + h * 0.7 + t, colour)
            x += w * 0.6
            continue
        seg = SEGMENTS[ch]
        boxes = {"a": (0, 0, w, t), "b": (w - t, 0, w, h / 2), "c": (w - t, h / 2, w, h),
                 "d": (0, h - t, w, h), "e": (0, h / 2, t, h), "f": (0, 0, t, h / 2), "g": (0, h / 2 - t / 2, w, h / 2 + t / 2)}
        for s in seg:
            x0, y0, x1, y1 = boxes[s]
            kit.rect(pic, x + x0, y + y0, x + x1, y + y1, colour)
        x += w * 1.35


def ringing_picture():
    pic = backdrop((0.10, 0.16, 0.34), (0.04, 0.05, 0.12))
    for k, a in enumerate((0.16, 0.10, 0.05)):
        ring = pic.copy()
        kit.disc(ring, PX_W / 2, 170, 70 + 22 * (k + 1), (0.45, 0.6, 1.0))
        kit.disc(ring, PX_W / 2, 170, 66 + 22 * (k + 1), tuple(pic[170, 4]))
        pic[:] = pic * (1 - a) + ring * a
    caller(pic, 170, 62)
    kit.rect(pic, 68, 262, 188, 274, (0.85, 0.87, 0.92))   # the caller's name, unknown
    kit.rect(pic, 92, 284, 164, 292, (0.5, 0.55, 0.68))
    handset(pic, 64, 430, 34, (0.82, 0.16, 0.14), hang_up=True)
    handset(pic, 192, 430, 34, (0.16, 0.72, 0.30))
    return pic


def call_picture():
    pic = backdrop((0.05, 0.12, 0.10), (0.02, 0.04, 0.05))
    caller(pic, 120, 48)
    kit.rect(pic, 78, 186, 178, 196, (0.85, 0.9, 0.88))
    digits(pic, "00:07", 70, 214, 30, (0.55, 0.95, 0.65))
    for i in range(15):   # the caller's voice as a level meter
        h = 8 + 46 * abs(np.sin(i * 1.7 + 0.4)) * (0.6 + 0.4 * rng.random())
        kit.rect(pic, 50 + i * 11, 320 - h / 2, 57 + i * 11, 320 + h / 2, (0.35, 0.8, 0.55))
    handset(pic, 128, 440, 36, (0.82, 0.16, 0.14), hang_up=True)
    return pic


def screen(name, mat, lift):
    part = kit.Part(name)
    y = T / 2 + lift
    pts = [(-SCREEN_W / 2, y, -SCREEN_L / 2 + 0.002), (SCREEN_W / 2, y, -SCREEN_L / 2 + 0.002),
           (SCREEN_W / 2, y, SCREEN_L / 2 + 0.002), (-SCREEN_W / 2, y, SCREEN_L / 2 + 0.002)]
    # The picture's top is toward -Z, where the phone's earpiece is.
    part.face(pts, mat, outward=(0, 1, 0), uvs=[(0, 1), (1, 1), (1, 0), (0, 0)])
    return part.finish()


case = kit.material("PhoneCase", (0.035, 0.036, 0.04), roughness=0.35, metallic=0.6)
rim = kit.material("PhoneRim", (0.25, 0.26, 0.28), roughness=0.3, metallic=1.0)
lens = kit.material("PhoneLens", (0.01, 0.01, 0.012), roughness=0.1)
glass = kit.material("PhoneGlass", (0.012, 0.014, 0.02), roughness=0.08)
ring_mat = kit.material("ScreenRinging", (0, 0, 0), roughness=0.1, emission=(1, 1, 1), strength=2.2,
                        emission_picture=kit.save_picture("phone_ringing", ringing_picture()))
call_mat = kit.material("ScreenCall", (0, 0, 0), roughness=0.1, emission=(1, 1, 1), strength=1.8,
                        emission_picture=kit.save_picture("phone_call", call_picture()))

body = kit.Part("Body")
body.box((0, 0, 0), (W, T, L), case, tile=0.05)
body.box((0, 0, 0), (W + 0.002, T * 0.6, L + 0.002), rim, tile=0.05, skip=("top", "bottom"))
body.cylinder((-0.018, -T / 2 - 0.0008, -0.055), 0.007, 0.0016, lens, sides=12)   # camera on the back
body.cylinder((-0.018, -T / 2 - 0.0008, -0.038), 0.007, 0.0016, lens, sides=12)
body.box((0, T / 2 + 0.0002, -SCREEN_L / 2 - 0.0035), (0.012, 0.0005, 0.0015), lens)  # earpiece slot
body.finish()
screen("ScreenOff", glass, 0.0004)
screen("ScreenRinging", ring_mat, 0.0006)
screen("ScreenCall", call_mat, 0.0006)

pipeline.export("phone", inputs=[HERE / "bedroom_kit.py"], animations=False)
