"""The spoken lines of the sound library: which sound says what (voices.json) and the words said."""
import json
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
VOICES = json.loads((HERE / "voices.json").read_text())
SUBTITLES = json.loads((ROOT / "content" / "translations" / "en.json").read_text())


def spoken_text(name):
    """What NAME says aloud: its English subtitle (or its own text when no subtitle carries it),
    without the stage directions in brackets."""
    line = VOICES[name]
    text = SUBTITLES[line["subtitle"]] if "subtitle" in line else line["text"]
    return re.sub(r"\([^)]*\)", "", text).strip()


def words(text):
    """The words of TEXT as a recogniser writes them: lower case, no punctuation but apostrophes."""
    return re.findall(r"[a-z']+", text.lower().replace("\u2019", "'"))
