"""The staleness check: a changed script or input makes its model stale; an unstamped model too."""
import pathlib
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import stamp  # noqa: E402


def tiny_glb(path):
    stamp.write_glb(path, {"asset": {"version": "2.0"}}, b"")


class StampTest(unittest.TestCase):
    def setUp(self):
        # Inside the tree, since stamps name files relative to the project's root.
        self.folder = pathlib.Path(tempfile.mkdtemp(dir=stamp.ROOT / "tools" / "models"))
        self.script = self.folder / "box.py"
        self.texture = self.folder / "box.png"
        self.script.write_text("print('box')\n")
        self.texture.write_bytes(b"pixels")
        self.model = self.folder / "box.glb"
        tiny_glb(self.model)
        stamp.stamp(self.model, self.script, [self.texture])

    def tearDown(self):
        for path in self.folder.iterdir():
            path.unlink()
        self.folder.rmdir()

    def test_a_fresh_stamp_is_up_to_date(self):
        self.assertEqual(stamp.problems(self.folder), [])
        self.assertEqual(stamp.read_glb(self.model)[0]["asset"]["version"], "2.0")

    def test_a_changed_script_or_input_names_the_model_and_the_command(self):
        for changed in (self.script, self.texture):
            with self.subTest(changed=changed.name):
                original = changed.read_bytes()
                changed.write_bytes(original + b"#")
                [line] = stamp.problems(self.folder)
                self.assertIn("box.glb", line)
                self.assertIn("tools/build-models box", line)
                changed.write_bytes(original)

    def test_an_unstamped_or_damaged_model_is_reported(self):
        tiny_glb(self.model)
        self.assertIn("no readable source stamp", stamp.problems(self.folder)[0])
        self.model.write_bytes(struct.pack("<III", 0, 2, 12))
        self.assertIn("not a binary glTF file", stamp.problems(self.folder)[0])


if __name__ == "__main__":
    unittest.main()
